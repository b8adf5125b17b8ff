/*
 * Places, makes and vets the window registry's private folder, and names the entries inside it.
 * RegistryFolderPath chooses the place, and PrivateFolder creates it and accepts it only as this
 * user's real folder. The two public calls then give either the usable path or the unusable one.
 * The RegistryDetail helpers name a process's socket and titles file and check entries by owner
 * and kind.
 */
#include "platform/registry/registry_folder.h"

#include "platform/registry/registry_base.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The folder at `path`, made when missing, if it is a real folder (not a
// link) owned by this user; its mode is tightened to 0700 when looser.
QString PrivateFolder(const QByteArray& path)
{
    ::mkdir(path.constData(), 0700);
    // lstat, not stat, so a link planted at the path is refused rather than followed. mkdir's
    // result is not needed, because an existing folder must pass the same test.
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::geteuid())
        return QString();
    // Any group or other bits, as in mode 0755, are cut back to 0700; if chmod fails, the folder
    // counts as unusable.
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return QString();
    return QFile::decodeName(path) + QLatin1Char('/');
}

// Where the registry's folder belongs, whether it is usable or not.
QByteArray RegistryFolderPath()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat info {};
    // XDG_RUNTIME_DIR counts only when it is absolute and names an existing folder. Otherwise a
    // per-user name under /tmp is used, such as "/tmp/tarvo-windows-1000" for uid 1000.
    if (runtime.startsWith('/') && ::stat(runtime.constData(), &info) == 0
        && S_ISDIR(info.st_mode))
        return runtime + "/tarvo-windows";
    return "/tmp/tarvo-windows-" + QByteArray::number(::geteuid());
}

} // namespace

QString WindowRegistryFolder()
{
    return PrivateFolder(RegistryFolderPath());
}

QString UnusableWindowRegistryFolder()
{
    const QByteArray path = RegistryFolderPath();
    return PrivateFolder(path).isEmpty() ? QFile::decodeName(path) : QString();
}

namespace RegistryDetail {

qint64 OwnProcess()
{
    return static_cast<qint64>(::getpid());
}

bool ProcessGone(qint64 process)
{
    // Signal 0 sends nothing. Only ESRCH proves the process is gone, while EPERM means a process
    // of that id exists under another user.
    return ::kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
}

bool IsOwnEntry(const QString& path, bool socket)
{
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &info) != 0 || info.st_uid != ::geteuid())
        return false;
    return socket ? S_ISSOCK(info.st_mode) : S_ISREG(info.st_mode);
}

QString SocketPath(const QString& folder, qint64 process)
{
    return folder + QString::number(process);
}

QString TitlesPath(const QString& folder, qint64 process)
{
    return SocketPath(folder, process) + QLatin1String(kTitlesSuffix);
}

qint64 PeerProcessOfName(const QString& name)
{
    bool ok = false;
    const qint64 process = name.toLongLong(&ok);
    // Comparing with QString::number rejects other spellings of the same number: "0123" and "+123"
    // both give 0, as does this process's own id.
    if (!ok || process <= 0 || process == OwnProcess() || name != QString::number(process))
        return 0;
    return process;
}

} // namespace RegistryDetail
