/*
 * Opens the data folder once and keeps a descriptor for each folder beneath it that is asked for,
 * so that files named relative to the data folder are reached with openat from an already opened
 * folder. SpotOf turns a relative name into that folder descriptor, the last name and a path for
 * messages. OpenSpot opens that name without following a link and refuses anything but a regular
 * file. The folder descriptors live as long as the tree; its destructor closes them and the root.
 */
#include "core/disk/data_tree.h"

#include "core/disk/data_file.h"
#include "core/disk/data_file_error.h"
#include "core/disk/file_calls.h"
#include "core/values/data_path.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

// Any error not listed here, such as EIO, ENOSPC or EINTR, gives false.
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

DataTree::DataTree(QString dataFolder) : dataFolder_(std::move(dataFolder))
{
    // Opened without O_NOFOLLOW, so links in the data folder's own path are followed; only what
    // lies beneath it is opened part by part.
    root_ = FileCalls::Open(QFile::encodeName(dataFolder_), O_RDONLY | O_DIRECTORY);
    if (root_ < 0)
        throw DataFileError(DataFileError::Action::Open, dataFolder_, errno);
}

DataTree::~DataTree()
{
    for (const auto& [name, fd] : folders_)
        (void)FileCalls::Close(fd);
    (void)FileCalls::Close(root_);
}

// Example: "a/b/c.dat" gives folder "a/b", opened beneath the root on first use and kept; a later
// name in "a/b" reuses the same descriptor. A name without '/' lies in the root itself.
int DataTree::FolderOf(const QByteArray& relative)
{
    const qsizetype slash = relative.lastIndexOf('/');
    if (slash < 0)
        return root_;
    const QByteArray folder = relative.left(slash);
    if (const auto found = folders_.find(folder); found != folders_.end())
        return found->second;
    const int fd = FileCalls::OpenFolderBeneath(root_, folder);
    if (fd < 0)
        return -1; // not kept: the errno stays the caller's
    folders_.emplace(folder, fd);
    return fd;
}

Spot SpotOf(DataTree& tree, const QByteArray& relative)
{
    Spot spot{tree.FolderOf(relative), DataTree::NameOf(relative),
              PathOf(tree.DataFolder(), relative)};
    // A folder of -1 means FolderOf failed; the error is thrown as a Write failure with the full
    // path for the message.
    if (spot.folder < 0)
        throw DataFileError(DataFileError::Action::Write, spot.path, errno);
    return spot;
}

int OpenSpot(const Spot& spot, int flags)
{
    // O_NONBLOCK keeps a pipe or device in the file's place from holding up the open; the fstat
    // below then refuses it.
    const int fd = FileCalls::OpenAt(spot.folder, spot.name, flags | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0) {
        if (IsAccessRefused(errno))
            EndWithLockMessage();
        return -1;
    }
    struct stat info {};
    // fstat on the descriptor looks at what was actually opened, not at a name that could change
    // after the open.
    const int error = FileCalls::FStat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EINVAL;
    if (error == 0)
        return fd;
    (void)FileCalls::Close(fd);
    // The close may change errno, so the reason is set after it.
    errno = error;
    return -1;
}
