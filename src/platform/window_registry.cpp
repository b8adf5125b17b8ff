/*
 * Lets running instances of the program find and raise each other's windows through one folder
 * private to the user. A process that registers windows listens on a local socket named by its
 * process id. Beside the socket it keeps a file, the id plus ".titles", with one line per window:
 * the window's id and its percent-encoded title. Listing scans that folder, probes each peer
 * socket, reads its titles file and removes the files of processes found dead. Showing a window or
 * asking its state sends a one-line SHOW or STATE request to the owner and reads one line back;
 * the program's own windows go straight to the singleton Registry.
 */
#include "platform/window_registry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kConnectWaitMs = 250;
constexpr int kReplyWaitMs = 1000;
// A client that holds a connection open this long without finishing its
// request is dropped, so that no peer can pin the program's sockets.
constexpr int kIdleConnectionMs = 5000;
// The longest request line the server reads and the longest answer line a client reads; a longer
// request is dropped together with its connection.
constexpr qint64 kMaxRequestBytes = 128;
// A titles file larger than this is ignored as a whole, giving no windows for that process.
constexpr qint64 kMaxTitlesFileBytes = 256 * 1024;

const char kTitlesSuffix[] = ".titles";

qint64 OwnProcess()
{
    return static_cast<qint64>(::getpid());
}

// The folder at `path`, made when missing, if it is a real folder (not a
// link) owned by this user; its mode is tightened to 0700 when looser.
QString PrivateFolder(const QByteArray& path)
{
    ::mkdir(path.constData(), 0700);
    // The mkdir result is not checked, since an existing folder is fine; lstat then refuses a
    // link, a non-folder or another user's entry.
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::geteuid())
        return QString();
    // Loose permission bits are tightened rather than refused; only a failed chmod rejects the
    // folder.
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return QString();
    return QFile::decodeName(path) + QLatin1Char('/');
}

bool IsOwnEntry(const QString& path, bool socket)
{
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    // lstat, not stat, so a link in the folder is not followed and counts as foreign.
    if (::lstat(name.constData(), &info) != 0 || info.st_uid != ::geteuid())
        return false;
    return socket ? S_ISSOCK(info.st_mode) : S_ISREG(info.st_mode);
}

bool ProcessGone(qint64 process)
{
    // Signal 0 only probes. Only ESRCH counts as gone; a process of another user (EPERM) counts as
    // alive, so its files are kept.
    return ::kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
}

QString SocketPath(const QString& folder, qint64 process)
{
    return folder + QString::number(process);
}

QString TitlesPath(const QString& folder, qint64 process)
{
    return SocketPath(folder, process) + QLatin1String(kTitlesSuffix);
}

QList<RegisteredWindow> ReadTitles(const QString& folder, qint64 process)
{
    QList<RegisteredWindow> windows;
    const QString path = TitlesPath(folder, process);
    if (!IsOwnEntry(path, false))
        return windows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTitlesFileBytes)
        return windows;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const qsizetype blank = line.indexOf(' ');
        // Skips empty lines, including the one after the final newline, and lines that start with
        // a blank. E.g. "3 My%20Window" gives id 3 and the title "My Window".
        if (blank <= 0)
            continue;
        bool ok = false;
        const quint64 id = line.left(blank).toULongLong(&ok);
        if (!ok)
            continue;
        windows.append({process, id,
                        QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(blank + 1)))});
    }
    return windows;
}

// Reads one line of answer, waiting at most until `deadline`.
QByteArray ReadReply(QLocalSocket& socket, const QDeadlineTimer& deadline)
{
    while (!socket.canReadLine()) {
        const qint64 left = deadline.remainingTime();
        // Each wait gets only the time left, so all the waits together stay within the deadline; a
        // line still partial at the deadline yields an empty answer.
        if (left <= 0 || !socket.waitForReadyRead(static_cast<int>(left)))
            return QByteArray();
    }
    return socket.readLine(kMaxRequestBytes).trimmed();
}

// Sends one request to the window's owner and returns its answer, or "" when
// the owner cannot be reached or does not answer in time.
QByteArray AskPeer(const RegisteredWindow& window, const QByteArray& request)
{
    const QString folder = WindowRegistryFolder();
    if (folder.isEmpty())
        return QByteArray();
    const QString path = SocketPath(folder, window.process);
    // Only a socket owned by this user is contacted, never a link or another user's entry.
    if (!IsOwnEntry(path, true))
        return QByteArray();
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kConnectWaitMs))
        return QByteArray();
    socket.write(request + '\n');
    // Started before the write wait, so time spent writing counts against the answer's second.
    const QDeadlineTimer deadline(kReplyWaitMs);
    if (!socket.waitForBytesWritten(kReplyWaitMs))
        return QByteArray();
    const QByteArray reply = ReadReply(socket, deadline);
    socket.abort();
    return reply;
}

const char* CommandWord(ShowCommand command)
{
    return command == ShowCommand::Normal ? "normal" : "minimized";
}

QByteArray StatusText(const WindowStatus& status)
{
    // E.g. visible, not minimized and active gives "STATE 1 0 1"; ParseStatus reads it back.
    return QByteArrayLiteral("STATE ") + (status.visible ? "1 " : "0 ")
         + (status.minimized ? "1 " : "0 ") + (status.active ? "1" : "0");
}

std::optional<WindowStatus> ParseStatus(const QByteArray& reply)
{
    const QList<QByteArray> words = reply.split(' ');
    // An empty answer, NONE or ERROR has fewer than four words and gives no status.
    if (words.size() != 4 || words[0] != "STATE")
        return std::nullopt;
    return WindowStatus{words[1] == "1", words[2] == "1", words[3] == "1"};
}

// This program's side: its registered windows, the socket that serves
// requests for them and the file that publishes their titles.
class Registry : public QObject {
public:
    static Registry& Instance()
    {
        static QPointer<Registry> instance;
        if (!instance)
            instance = new Registry(QCoreApplication::instance());
        return *instance;
    }

    ~Registry() override { StopListening(); }

    void Add(QObject* window, const QString& title, WindowHooks hooks)
    {
        entries_.push_back({nextId_++, window, title, std::move(hooks)});
        connect(window, &QObject::destroyed, this, [this](QObject* gone) {
            std::erase_if(entries_, [gone](const Entry& e) { return e.window == gone; });
            Publish();
        });
        // Called on every registration, so a changed folder or a removed socket is taken up again.
        EnsureListening();
        Publish();
    }

    void SetTitle(QObject* window, const QString& title)
    {
        for (Entry& entry : entries_) {
            if (entry.window == window && entry.title != title) {
                entry.title = title;
                Publish();
            }
        }
    }

    QList<RegisteredWindow> Windows() const
    {
        QList<RegisteredWindow> windows;
        for (const Entry& entry : entries_)
            windows.append({OwnProcess(), entry.id, entry.title});
        return windows;
    }

    bool Show(quint64 id, ShowCommand command)
    {
        for (const Entry& entry : entries_) {
            if (entry.id == id) {
                // A copy: the hook may change the list of windows.
                const auto show = entry.hooks.show;
                if (show)
                    show(command);
                // True means the id was found, even when no show hook is set; a SHOW request is
                // then answered OK.
                return true;
            }
        }
        return false;
    }

    std::optional<WindowStatus> Status(quint64 id) const
    {
        for (const Entry& entry : entries_) {
            if (entry.id == id)
                return entry.hooks.status ? entry.hooks.status() : WindowStatus{};
        }
        return std::nullopt;
    }

private:
    struct Entry {
        quint64 id;
        QObject* window;
        QString title;
        WindowHooks hooks;
    };

    using QObject::QObject;

    // Listens in the present registry folder; moves there when the folder has
    // changed or the socket has been removed from under the program.
    void EnsureListening()
    {
        const QString folder = WindowRegistryFolder();
        if (server_ && folder == folder_ && IsOwnEntry(server_->fullServerName(), true))
            return;
        StopListening();
        if (folder.isEmpty())
            return;
        const QString path = SocketPath(folder, OwnProcess());
        // Whatever bears this program's process id was left by a dead process.
        QLocalServer::removeServer(path);
        QFile::remove(TitlesPath(folder, OwnProcess()));
        auto* server = new QLocalServer(this);
        server->setSocketOptions(QLocalServer::UserAccessOption);
        // When listening fails there is no server, so Publish writes nothing and peers see none of
        // these windows; a later Add tries again.
        if (!server->listen(path)) {
            delete server;
            return;
        }
        connect(server, &QLocalServer::newConnection, this, [this, server] {
            while (QLocalSocket* socket = server->nextPendingConnection())
                Serve(socket);
        });
        server_ = server;
        folder_ = folder;
    }

    void StopListening()
    {
        if (!server_)
            return;
        delete server_;
        server_ = nullptr;
        QFile::remove(TitlesPath(folder_, OwnProcess()));
        folder_.clear();
    }

    void Publish()
    {
        if (!server_)
            return;
        QByteArray text;
        for (const Entry& entry : entries_)
            text += QByteArray::number(entry.id) + ' ' + QUrl::toPercentEncoding(entry.title) + '\n';
        // QSaveFile writes beside the file and renames it on commit, so a reader sees either the
        // old list or the new one, whole.
        QSaveFile file(TitlesPath(folder_, OwnProcess()));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(text);
            file.commit();
        }
    }

    void Serve(QLocalSocket* socket)
    {
        socket->setParent(this);
        auto answer = [this, socket] {
            // A single read can hold several request lines; each is answered in order.
            while (socket->canReadLine()) {
                const QByteArray request = socket->readLine(kMaxRequestBytes + 1);
                // A line returned without its newline was cut at the size limit, so the request is
                // too long.
                if (!request.endsWith('\n')) {
                    socket->abort();
                    return;
                }
                socket->write(Answer(request.trimmed()) + '\n');
            }
            // A partial line already past the limit is not waited for, so a client cannot make the
            // buffer grow.
            if (socket->bytesAvailable() > kMaxRequestBytes)
                socket->abort();
        };
        connect(socket, &QLocalSocket::readyRead, this, answer);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Counted from the connection, not from the last request; with the socket as context, the
        // timer is dropped if the socket goes first.
        QTimer::singleShot(kIdleConnectionMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        // Bytes that came before readyRead was connected would raise no signal, so they are
        // answered now.
        if (socket->bytesAvailable() > 0)
            answer();
    }

    QByteArray Answer(const QByteArray& request)
    {
        const QList<QByteArray> words = request.split(' ');
        bool ok = false;
        // The id is parsed first, so a missing or non-numeric id gives ERROR whatever the command.
        const quint64 id = words.size() >= 2 ? words[1].toULongLong(&ok) : 0;
        if (!ok)
            return QByteArrayLiteral("ERROR");
        // E.g. "SHOW 3 normal" shows window 3 and answers OK, or NONE when no window has id 3;
        // "SHOW 3" falls through to ERROR.
        if (words[0] == "SHOW" && words.size() == 3) {
            if (words[2] != "normal" && words[2] != "minimized")
                return QByteArrayLiteral("ERROR");
            const ShowCommand command =
                words[2] == "normal" ? ShowCommand::Normal : ShowCommand::Minimized;
            return Show(id, command) ? QByteArrayLiteral("OK") : QByteArrayLiteral("NONE");
        }
        if (words[0] == "STATE" && words.size() == 2) {
            const std::optional<WindowStatus> status = Status(id);
            return status ? StatusText(*status) : QByteArrayLiteral("NONE");
        }
        return QByteArrayLiteral("ERROR");
    }

    std::vector<Entry> entries_;
    // Ids start at 1 and are never reused in this process, so a stale id cannot reach a newer
    // window.
    quint64 nextId_ = 1;
    QLocalServer* server_ = nullptr;
    QString folder_;
};

// A title file whose socket is gone, left by a process that died between the
// two removals.
void RemoveOrphanTitles(const QString& folder, const QString& name)
{
    const QString number = name.chopped(static_cast<qsizetype>(sizeof kTitlesSuffix - 1));
    bool ok = false;
    const qint64 process = number.toLongLong(&ok);
    // Comparing with the number's own text rejects forms such as "+12" or "012", which SocketPath
    // never produces.
    if (!ok || process <= 0 || number != QString::number(process) || process == OwnProcess())
        return;
    // Removed only when no socket is there and the process is surely gone.
    if (!QFile::exists(SocketPath(folder, process)) && ProcessGone(process))
        QFile::remove(folder + name);
}

// The other programs' windows, found through their sockets; entries of dead
// processes are removed on the way.
QList<RegisteredWindow> PeerWindows(const QString& folder)
{
    QList<RegisteredWindow> windows;
    const QStringList names = QDir(folder).entryList(QDir::System | QDir::Files | QDir::Hidden,
                                                     QDir::Name);
    for (const QString& name : names) {
        if (name.endsWith(QLatin1String(kTitlesSuffix))) {
            RemoveOrphanTitles(folder, name);
            continue;
        }
        bool ok = false;
        const qint64 process = name.toLongLong(&ok);
        if (!ok || process <= 0 || process == OwnProcess() || name != QString::number(process))
            continue;
        const QString path = folder + name;
        if (!IsOwnEntry(path, true))
            continue;
        QLocalSocket socket;
        socket.connectToServer(path);
        // A connection proves a listener; it is closed at once, and only the titles file is read.
        if (socket.waitForConnected(kConnectWaitMs)) {
            socket.abort();
        } else if (socket.error() == QLocalSocket::ConnectionRefusedError) {
            // Nobody listens: the titles beside it are not a live window's.
            // A live process of that id may be just starting to listen.
            if (ProcessGone(process)) {
                QFile::remove(path);
                QFile::remove(TitlesPath(folder, process));
            }
            continue;
        }
        // Listening, or too busy to tell: its windows count as there.
        windows.append(ReadTitles(folder, process));
    }
    return windows;
}

} // namespace

QString WindowRegistryFolder()
{
    // XDG_RUNTIME_DIR is used only when it is absolute and an existing folder; otherwise a
    // per-user folder under /tmp, named with the effective user id, is used.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (runtime.startsWith('/') && ::stat(runtime.constData(), &info) == 0
        && S_ISDIR(info.st_mode))
        return PrivateFolder(runtime + "/tarvo-windows");
    return PrivateFolder("/tmp/tarvo-windows-" + QByteArray::number(::geteuid()));
}

void RegisterWindow(QObject* window, const QString& title, WindowHooks hooks)
{
    Registry::Instance().Add(window, title, std::move(hooks));
}

void SetRegisteredTitle(QObject* window, const QString& title)
{
    Registry::Instance().SetTitle(window, title);
}

bool SameWindowTitle(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QList<RegisteredWindow> ListRegisteredWindows()
{
    QList<RegisteredWindow> windows = Registry::Instance().Windows();
    const QString folder = WindowRegistryFolder();
    if (!folder.isEmpty())
        windows.append(PeerWindows(folder));
    return windows;
}

std::optional<RegisteredWindow> FindWindowByTitle(const QStringList& titles)
{
    const QList<RegisteredWindow> windows = ListRegisteredWindows();
    // The given titles are tried in order: the first one that matches any window wins, and for one
    // title the program's own windows are found before peers'.
    for (const QString& title : titles) {
        for (const RegisteredWindow& window : windows) {
            if (SameWindowTitle(window.title, title))
                return window;
        }
    }
    return std::nullopt;
}

bool ShowRegisteredWindow(const RegisteredWindow& window, ShowCommand command)
{
    // Own windows are shown directly; a peer counts as shown only when it answers OK.
    if (window.process == OwnProcess())
        return Registry::Instance().Show(window.id, command);
    const QByteArray request =
        "SHOW " + QByteArray::number(window.id) + ' ' + CommandWord(command);
    return AskPeer(window, request) == "OK";
}

std::optional<WindowStatus> QueryWindowStatus(const RegisteredWindow& window)
{
    if (window.process == OwnProcess())
        return Registry::Instance().Status(window.id);
    // No status when the owner is unreachable, times out, or answers NONE or ERROR.
    return ParseStatus(AskPeer(window, "STATE " + QByteArray::number(window.id)));
}
