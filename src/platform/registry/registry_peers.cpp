#include "platform/registry/registry_peers.h"

#include "platform/local_socket.h"
#include "platform/registry/registry_folder.h"
#include "platform/registry/registry_titles.h"
#include "platform/registry/registry_wire.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <unistd.h>

namespace RegistryDetail {

namespace {

constexpr int kConnectWaitMs = 250;
constexpr int kReplyWaitMs = 1000;

// A title file whose socket is gone, left by a process that died between the
// two removals.
void RemoveOrphanTitles(const QString& folder, const QString& name)
{
    const qint64 process =
        PeerProcessOfName(name.chopped(static_cast<qsizetype>(sizeof kTitlesSuffix - 1)));
    if (process != 0 && !QFile::exists(SocketPath(folder, process)) && ProcessGone(process))
        QFile::remove(folder + name);
}

} // namespace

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
        const qint64 process = PeerProcessOfName(name);
        if (process == 0)
            continue;
        const QString path = folder + name;
        if (!IsOwnEntry(path, true))
            continue;
        bool refused = false;
        const int socket = LocalSocket::Connect(path, QDeadlineTimer(kConnectWaitMs), &refused);
        if (socket >= 0) {
            ::close(socket);
        } else if (refused) {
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

QByteArray AskPeer(const RegisteredWindow& window, const QByteArray& request)
{
    const QString folder = WindowRegistryFolder();
    if (folder.isEmpty())
        return QByteArray();
    const QString path = SocketPath(folder, window.process);
    if (!IsOwnEntry(path, true))
        return QByteArray();
    const int socket = LocalSocket::Connect(path, QDeadlineTimer(kConnectWaitMs));
    if (socket < 0)
        return QByteArray();
    const QDeadlineTimer deadline(kReplyWaitMs);
    QByteArray reply;
    if (LocalSocket::WriteAll(socket, request + '\n', deadline))
        reply = LocalSocket::ReadLine(socket, kMaxRequestBytes, deadline).trimmed();
    ::close(socket);
    return reply;
}

} // namespace RegistryDetail
