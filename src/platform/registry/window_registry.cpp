/*
 * Entry points of the window registry: a window of this process is handled by the Registry object
 * directly, any other goes through the peer socket or the published titles. The route is chosen by
 * comparing the window's process with OwnProcess.
 */
#include "platform/registry/window_registry.h"

#include "platform/registry/registry_folder.h"
#include "platform/registry/registry_peers.h"
#include "platform/registry/registry_server.h"
#include "platform/registry/registry_wire.h"

using namespace RegistryDetail;

// WindowRegistryFolder() is defined in registry_folder.cpp, beside the other
// rules for the folder's entries.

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
    const Registry* own = Registry::Existing();
    QList<RegisteredWindow> windows = own ? own->Windows() : QList<RegisteredWindow>();
    const QString folder = WindowRegistryFolder();
    if (!folder.isEmpty())
        windows.append(PeerWindows(folder));
    return windows;
}

std::optional<RegisteredWindow> FindWindowByTitle(const QStringList& titles)
{
    const QList<RegisteredWindow> windows = ListRegisteredWindows();
    // Titles form the outer loop, so with titles "A" then "B", a window titled "a" wins even when
    // one titled "B" is listed before it.
    for (const QString& title : titles) {
        for (const RegisteredWindow& window : windows) {
            if (SameWindowTitle(window.title, title))
                return window;
        }
    }
    return std::nullopt;
}

bool ShowRegisteredWindow(const RegisteredWindow& window, ShowCommand command,
                          const QString& activationToken)
{
    if (window.process == OwnProcess())
        return Registry::Instance().Show(window.id, command, activationToken);
    const QByteArray request = ShowRequest(window.id, command, activationToken);
    QByteArray reply = AskPeer(window, request);
    // A copy older than activation tokens refuses the token, not the request.
    const QByteArray plain = ShowRequest(window.id, command);
    // The retry happens only when the peer said ERROR and a token was actually sent; NONE, or an
    // empty reply from a timeout, is final.
    if (reply == kReplyError && request != plain)
        reply = AskPeer(window, plain);
    return reply == kReplyOk;
}

QString LaunchActivationToken()
{
    // Read afresh on each call; an unset variable gives an empty string.
    return qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
}

std::optional<WindowStatus> QueryWindowStatus(const RegisteredWindow& window)
{
    if (window.process == OwnProcess())
        return Registry::Instance().Status(window.id);
    // An empty reply from an unreachable socket or a timeout parses to nullopt, as do NONE and
    // ERROR.
    return ParseStatusReply(AskPeer(window, StatusRequest(window.id)));
}
