/*
 * Opens one data set's folders as descriptors and hands out the open folder that a relative path
 * lies in, so that later opens go through OpenAt beneath descriptors already held. The
 * constructors open the data folder and name the two held folders. Folder resolves a held folder
 * on first use, then opens deeper parts beneath it through FileCalls::OpenFolderBeneath and caches
 * each descriptor in folders_, keyed by the relative folder. Forget drops cached descriptors for a
 * folder and everything under it, and the destructor closes every descriptor. SpotOf and OpenSpot
 * turn a relative path into a folder and a name, then open the regular file there.
 */
#include "core/disk/open_data_set.h"

#include "core/disk/data_file.h"
#include "core/disk/data_file_error.h"
#include "core/disk/file_calls.h"
#include "core/values/data_path.h"

#include <QFile>

#include <cerrno>
#include <iterator>
#include <fcntl.h>
#include <sys/stat.h>

// The listed errno values concern the entry or path itself (missing, wrong type, name too long,
// another device, and so on); every other value returns false.
bool IsLasting(int error)
{
    switch (error) {
    case ELOOP:
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case EINVAL:
    case EEXIST:
    case ENOTEMPTY:
    case ENAMETOOLONG:
    case EXDEV:
    case EMLINK:
    case EFBIG:
        return true;
    default:
        return false;
    }
}

// The data folder is opened following links; if that fails the constructor throws with the open's
// errno before OpenHeld runs.
OpenDataSet::OpenDataSet(QString dataFolder) : dataFolder_(std::move(dataFolder))
{
    root_ = FileCalls::Open(QFile::encodeName(dataFolder_), O_RDONLY | O_DIRECTORY);
    if (root_ < 0)
        throw DataFileError(DataFileError::Action::Open, dataFolder_, errno);
    OpenHeld();
}

// This form keeps the open's errno in rootError_ instead of throwing; with root_ left at -1,
// Folder and Resolve hand that errno back for every folder.
OpenDataSet::OpenDataSet(QString dataFolder, MayBeMissing) : dataFolder_(std::move(dataFolder))
{
    root_ = FileCalls::Open(QFile::encodeName(dataFolder_), O_RDONLY | O_DIRECTORY);
    rootError_ = root_ < 0 ? errno : 0;
    OpenHeld();
}

// The names come from DataFoldersIn with an empty base, so each is a bare relative name;
// chopped(1) drops its trailing character, leaving the form Folder compares against the first path
// part. names[] must list the folders in held_'s slot order.
void OpenDataSet::OpenHeld()
{
    const DataFolders folders = DataFoldersIn(QString());
    const QString names[] = {folders.clients, folders.staff};
    for (std::size_t i = 0; i < std::size(held_); ++i)
        held_[i].name = QFile::encodeName(names[i].chopped(1));
}

void OpenDataSet::Resolve(Held& held)
{
    // resolved is set before the open, so a failed open is remembered and later calls return the
    // same errno without trying again.
    if (held.resolved)
        return;
    held.resolved = true;
    if (root_ < 0) {
        held.error = rootError_;
        return;
    }
    // Followed when it is a link: below the data folder, the one place where
    // a link is followed.
    held.fd = FileCalls::OpenAt(root_, held.name, O_RDONLY | O_DIRECTORY);
    held.error = held.fd < 0 ? errno : 0;
}

OpenDataSet::~OpenDataSet()
{
    for (const auto& [name, fd] : folders_)
        (void)FileCalls::Close(fd);
    for (const Held& held : held_) {
        if (held.fd >= 0)
            (void)FileCalls::Close(held.fd);
    }
    if (root_ >= 0)
        (void)FileCalls::Close(root_);
}

// For "Clients/x.dat" this asks Folder("Clients"); a path without '/' lies directly in the data
// folder, and the empty key gives root_.
int OpenDataSet::FolderOf(const QByteArray& relative)
{
    const qsizetype slash = relative.lastIndexOf('/');
    return Folder(slash < 0 ? QByteArray() : relative.left(slash));
}

int OpenDataSet::Folder(const QByteArray& relativeFolder)
{
    // Failures go out as -1 with errno set from the stored error, because errno may have changed
    // since a held or root error was recorded.
    const auto reached = [](int fd, int error) {
        errno = error;
        return fd;
    };
    if (relativeFolder.isEmpty())
        return reached(root_, rootError_);
    if (const auto found = folders_.find(relativeFolder); found != folders_.end())
        return found->second;
    // Only the first part can be a held folder: "Clients/Archive" splits into top "Clients" and
    // rest "Archive", which is then opened beneath the clients folder's descriptor. A top that
    // matches no held name is opened whole beneath root_.
    const qsizetype slash = relativeFolder.indexOf('/');
    const QByteArray top = slash < 0 ? relativeFolder : relativeFolder.left(slash);
    int base = root_, baseError = rootError_;
    QByteArray rest = relativeFolder;
    for (Held& held : held_) {
        if (held.name != top)
            continue;
        Resolve(held);
        // A bare held name returns its own descriptor; held descriptors never enter folders_, so
        // Forget cannot close them.
        if (slash < 0)
            return reached(held.fd, held.error);
        base = held.fd;
        baseError = held.error;
        rest = relativeFolder.mid(slash + 1);
    }
    if (base < 0)
        return reached(-1, baseError);
    const int fd = FileCalls::OpenFolderBeneath(base, rest);
    if (fd < 0)
        return -1; // not kept: the errno stays the caller's
    // Only successful opens are cached, so a folder that is missing now is tried again on the next
    // call.
    folders_.emplace(relativeFolder, fd);
    return fd;
}

void OpenDataSet::Forget(const QByteArray& relativeFolder)
{
    // Matches the folder itself and keys that start with it plus '/': "Clients/A" also closes
    // "Clients/A/B" but not "Clients/AB".
    const QByteArray beneath = relativeFolder + '/';
    for (auto open = folders_.begin(); open != folders_.end();) {
        if (open->first == relativeFolder || open->first.startsWith(beneath)) {
            (void)FileCalls::Close(open->second);
            open = folders_.erase(open);
        } else {
            ++open;
        }
    }
}

// A folder that cannot be reached throws as a Write error naming the full path.
Spot SpotOf(OpenDataSet& tree, const QByteArray& relative)
{
    Spot spot{tree.FolderOf(relative), OpenDataSet::NameOf(relative),
              PathOf(tree.DataFolder(), relative)};
    if (spot.folder < 0)
        throw DataFileError(DataFileError::Action::Write, spot.path, errno);
    return spot;
}

int OpenSpot(const Spot& spot, int flags)
{
    // O_NOFOLLOW makes a link in the file's place fail instead of being followed, and O_NONBLOCK
    // keeps a FIFO there from blocking; mode 0666 matters only when flags include O_CREAT.
    const int fd = FileCalls::OpenAt(spot.folder, spot.name, flags | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0) {
        if (IsAccessRefused(errno))
            EndWithLockMessage();
        return -1;
    }
    struct stat info {};
    // When fstat itself fails its errno is kept; anything that is not a regular file gets EINVAL.
    const int error = FileCalls::FStat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EINVAL;
    if (error == 0)
        return fd;
    (void)FileCalls::Close(fd);
    // errno is set after Close, so the close cannot overwrite the reason the caller reads.
    errno = error;
    return -1;
}
