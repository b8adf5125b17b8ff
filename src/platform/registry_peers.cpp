#include "platform/registry_peers.h"

#include "platform/registry_folder.h"
#include "platform/registry_titles.h"
#include "platform/registry_wire.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>

namespace RegistryDetail {

namespace {

constexpr int kConnectWaitMs = 250;
constexpr int kReplyWaitMs = 1000;

// Reads one line of answer, waiting at most until `deadline`.
QByteArray ReadReply(QLocalSocket& socket, const QDeadlineTimer& deadline)
{
    while (!socket.canReadLine()) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || !socket.waitForReadyRead(static_cast<int>(left)))
            return QByteArray();
    }
    return socket.readLine(kMaxRequestBytes).trimmed();
}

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
        QLocalSocket socket;
        socket.connectToServer(path);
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

QByteArray AskPeer(const RegisteredWindow& window, const QByteArray& request)
{
    const QString folder = WindowRegistryFolder();
    if (folder.isEmpty())
        return QByteArray();
    const QString path = SocketPath(folder, window.process);
    if (!IsOwnEntry(path, true))
        return QByteArray();
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kConnectWaitMs))
        return QByteArray();
    socket.write(request + '\n');
    const QDeadlineTimer deadline(kReplyWaitMs);
    if (!socket.waitForBytesWritten(kReplyWaitMs))
        return QByteArray();
    const QByteArray reply = ReadReply(socket, deadline);
    socket.abort();
    return reply;
}

} // namespace RegistryDetail
