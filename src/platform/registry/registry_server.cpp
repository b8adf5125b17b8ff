/*
 * Keeps this program's registered windows and serves other programs through a LocalListener on its
 * per-process socket in the registry folder, whose callback answers each request line through
 * Answer. Adding a window makes sure the listener exists for the current folder and republishes
 * the titles file, and a window's destruction drops its entry and republishes. Publish writes only
 * while a listener exists, and StopListening removes the titles file with it, so the two come and
 * go together.
 */
#include "platform/registry/registry_server.h"

#include "platform/local_socket.h"
#include "platform/registry/registry_folder.h"
#include "platform/registry/registry_titles.h"
#include "platform/registry/registry_wire.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTimer>

namespace RegistryDetail {

namespace {

// A client that holds a connection open this long without finishing its
// request is dropped, so that no peer can pin the program's sockets.
constexpr int kIdleConnectionMs = 5000;

// Shared by Instance and Existing; being a QPointer, it reads null again after the application
// object deletes the registry, so the next Instance makes a fresh one.
QPointer<Registry>& MadeRegistry()
{
    static QPointer<Registry> instance;
    return instance;
}

} // namespace

Registry& Registry::Instance()
{
    QPointer<Registry>& instance = MadeRegistry();
    if (!instance)
        instance = new Registry(QCoreApplication::instance());
    return *instance;
}

const Registry* Registry::Existing()
{
    return MadeRegistry().data();
}

Registry::~Registry()
{
    StopListening();
}

void Registry::Add(QObject* window, const QString& title, WindowHooks hooks)
{
    // Ids rise by one from 1 and are never given back, so a window registered after another was
    // destroyed cannot take its id; the same window added twice gets two entries.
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
    // The listener is kept only while the folder is unchanged and its socket still passes
    // IsOwnEntry; otherwise the old listener and titles file go before a new listener is made.
    if (server_ && folder == folder_ && IsOwnEntry(server_->Path(), true))
        return;
    StopListening();
    if (folder.isEmpty())
        return;
    const QString path = SocketPath(folder, OwnProcess());
    // Whatever bears this program's process id was left by a dead process.
    QFile::remove(TitlesPath(folder, OwnProcess()));
    LocalListener* server = LocalListener::Listen(
        path, kMaxRequestBytes, kIdleConnectionMs,
        [this](const QByteArray& line) { return Answer(line); }, this);
    // On failure server_ stays null, so Publish writes no titles file until a later Add manages to
    // listen.
    if (!server)
        return;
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
