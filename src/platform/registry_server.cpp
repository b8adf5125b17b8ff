/*
 * Keeps this program's registered windows and answers other programs over a QLocalServer on its
 * per-process socket in the registry folder, open only to this user. Each accepted connection goes
 * to Serve, which answers every complete line through Answer and drops the connection on
 * disconnect, an over-long request, or a fixed time limit. Publish writes the titles file only
 * while the server exists, and StopListening removes it with the server.
 */
#include "platform/registry_server.h"

#include "platform/registry_folder.h"
#include "platform/registry_titles.h"
#include "platform/registry_wire.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

namespace RegistryDetail {

namespace {

// A client that holds a connection open this long without finishing its
// request is dropped, so that no peer can pin the program's sockets.
constexpr int kIdleConnectionMs = 5000;

} // namespace

Registry& Registry::Instance()
{
    // A QPointer, so once the application object deletes the registry the next call makes a new
    // one; before an application object exists the registry is made without a parent.
    static QPointer<Registry> instance;
    if (!instance)
        instance = new Registry(QCoreApplication::instance());
    return *instance;
}

Registry::~Registry()
{
    StopListening();
}

void Registry::Add(QObject* window, const QString& title, WindowHooks hooks)
{
    entries_.push_back({nextId_++, window, title, std::move(hooks)});
    connect(window, &QObject::destroyed, this, [this](QObject* gone) {
        std::erase_if(entries_, [gone](const Entry& e) { return e.window == gone; });
        Publish();
    });
    EnsureListening();
    Publish();
}

void Registry::SetTitle(QObject* window, const QString& title)
{
    for (Entry& entry : entries_) {
        if (entry.window == window && entry.title != title) {
            entry.title = title;
            Publish();
        }
    }
}

QList<RegisteredWindow> Registry::Windows() const
{
    QList<RegisteredWindow> windows;
    for (const Entry& entry : entries_)
        windows.append({OwnProcess(), entry.id, entry.title});
    return windows;
}

bool Registry::Show(quint64 id, ShowCommand command, const QString& activationToken)
{
    for (const Entry& entry : entries_) {
        if (entry.id == id) {
            // A copy: the hook may change the list of windows.
            const auto show = entry.hooks.show;
            if (show)
                show(command, activationToken);
            return true;
        }
    }
    return false;
}

std::optional<WindowStatus> Registry::Status(quint64 id) const
{
    for (const Entry& entry : entries_) {
        if (entry.id == id)
            return entry.hooks.status ? entry.hooks.status() : WindowStatus{};
    }
    return std::nullopt;
}

void Registry::EnsureListening()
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
    // On failure server_ stays null, so Publish writes nothing until a later EnsureListening
    // succeeds.
    if (!server->listen(path)) {
        delete server;
        return;
    }
    connect(server, &QLocalServer::newConnection, this, [this, server] {
        // Drains every pending connection, since one signal may stand for several.
        while (QLocalSocket* socket = server->nextPendingConnection())
            Serve(socket);
    });
    server_ = server;
    folder_ = folder;
}

void Registry::StopListening()
{
    if (!server_)
        return;
    delete server_;
    server_ = nullptr;
    QFile::remove(TitlesPath(folder_, OwnProcess()));
    folder_.clear();
}

void Registry::Publish()
{
    if (server_)
        PublishTitles(folder_, Windows());
}

void Registry::Serve(QLocalSocket* socket)
{
    // Parented to the registry so that a connection still open is deleted with it.
    socket->setParent(this);
    auto answer = [this, socket] {
        while (socket->canReadLine()) {
            const QByteArray request = socket->readLine(kMaxRequestBytes + 1);
            // A line without its '\n' was cut short by the read limit, so the request is over-long
            // and the connection is dropped.
            if (!request.endsWith('\n')) {
                socket->abort();
                return;
            }
            socket->write(Answer(request.trimmed()) + '\n');
        }
        // With no complete line yet, more buffered bytes than any request may hold can never
        // become a valid line, so the peer is cut off.
        if (socket->bytesAvailable() > kMaxRequestBytes)
            socket->abort();
    };
    connect(socket, &QLocalSocket::readyRead, this, answer);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // The connection is closed after kIdleConnectionMs whatever the client does; the timer is tied
    // to the socket, so it does not fire once the socket is gone.
    QTimer::singleShot(kIdleConnectionMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    // Data may already be buffered when the connection is taken, and readyRead may not fire again
    // for it.
    if (socket->bytesAvailable() > 0)
        answer();
}

QByteArray Registry::Answer(const QByteArray& line)
{
    const std::optional<Request> request = ParseRequest(line);
    if (!request)
        return QByteArray(kReplyError);
    if (request->kind == Request::Kind::Show)
        return QByteArray(Show(request->id, request->command, request->activationToken)
                              ? kReplyOk
                              : kReplyNone);
    const std::optional<WindowStatus> status = Status(request->id);
    return status ? StatusReply(*status) : QByteArray(kReplyNone);
}

} // namespace RegistryDetail
