#include "core/disk/data_slot.h"

#include "core/disk/file_calls.h"
#include "core/values/layouts.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

std::array<DataSlot, 2>& Slots()
{
    static std::array<DataSlot, 2> all;
    return all;
}

// Gives a read-only data file (`info` as it stands at `name`) its owner's
// write permission; hidden files, links and anything but a file stay as they
// are. Whether it changed anything.
bool MakeWritable(const Spot& spot, const struct stat& info)
{
    if (!S_ISREG(info.st_mode) || (info.st_mode & S_IWUSR) != 0
        || spot.path.mid(spot.path.lastIndexOf(QLatin1Char('/')) + 1).startsWith(QLatin1Char('.')))
        return false;
    return FileCalls::ChmodAt(spot.folder, spot.name, (info.st_mode & 07777) | S_IWUSR) == 0;
}

} // namespace

qint64 DataSlot::Length() const
{
    struct stat info {};
    if (FileCalls::FStat(fd_, &info) != 0)
        throw DataFileError(DataFileError::Action::Read, path_, errno);
    return info.st_size;
}

QByteArray DataSlot::Read(qint64 count)
{
    if (count > kLargestDataFile)
        throw DataFileError(DataFileError::Action::Read, path_, EFBIG);
    QByteArray bytes;
    if (const int error = FileCalls::ReadFrom(fd_, position_, count, FileCalls::ReadTo::Count, &bytes))
        throw DataFileError(DataFileError::Action::Read, path_, error);
    position_ += bytes.size();
    return bytes;
}

Money DataSlot::ReadMoney()
{
    return FirstMoneyOf(Read(kMoneyBytes));
}

void DataSlot::Write(const QByteArray& bytes)
{
    if (const int error = FileCalls::WriteAllAt(fd_, bytes, position_))
        throw DataFileError(DataFileError::Action::Write, path_, error);
    position_ += bytes.size();
}

void DataSlot::WriteMoney(Money value)
{
    Write(EncodeMoney(value));
}

void DataSlot::SetLength(qint64 length)
{
    if (FileCalls::FTruncate(fd_, length) != 0)
        throw DataFileError(DataFileError::Action::Write, path_, errno);
}

void DataSlot::Sync()
{
    if (FileCalls::FDataSync(fd_) != 0)
        throw DataFileError(DataFileError::Action::Write, path_, errno);
}

void DataSlot::Close()
{
    if (fd_ >= 0)
        (void)FileCalls::Close(fd_);
    fd_ = -1;
    position_ = 0;
    path_.clear();
}

DataSlot& Slot(int number)
{
    return Slots().at(static_cast<std::size_t>(number - 1));
}

int OpenDataDescriptor(const Spot& spot, int flags, struct stat* info)
{
    // Without blocking: a pipe or a device in a data file's place may never
    // answer an open or a read. Such a thing is refused once it is open.
    const int openFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | flags;
    int fd = FileCalls::OpenAt(spot.folder, spot.name, openFlags, 0666);
    // A read-only data file is made writable, and opened then. The open is
    // tried first: looking at every file beforehand costs a call per file,
    // which a recalculation of many files feels.
    if (fd < 0 && errno == EACCES) {
        struct stat seen {};
        if (FileCalls::FStatAt(spot.folder, spot.name, &seen) == 0 && MakeWritable(spot, seen))
            fd = FileCalls::OpenAt(spot.folder, spot.name, openFlags, 0666);
        else
            errno = EACCES;
    }
    if (fd >= 0) {
        const int error = FileCalls::FStat(fd, info) != 0 ? errno
                        : S_ISREG(info->st_mode)          ? 0
                                                          : EINVAL;
        if (error == 0) {
            // Opened although read-only (by the superuser): it ends writable
            // all the same.
            (void)MakeWritable(spot, *info);
            return fd;
        }
        (void)FileCalls::Close(fd);
        throw DataFileError(DataFileError::Action::Open, spot.path, error);
    }
    const int error = errno;
    if (error == ENOENT && (flags & O_CREAT) == 0)
        return -1;
    if (IsAccessRefused(error))
        EndWithLockMessage();
    throw DataFileError(DataFileError::Action::Open, spot.path, error);
}

int OpenDataDescriptor(const QString& path, int flags, struct stat* info)
{
    return OpenDataDescriptor(Spot{AT_FDCWD, QFile::encodeName(path), path}, flags, info);
}

int OpenDataDescriptor(const QString& path, int flags)
{
    struct stat info {};
    return OpenDataDescriptor(path, flags, &info);
}

void MakeDataFileWritable(const QString& path)
{
    const Spot spot{AT_FDCWD, QFile::encodeName(path), path};
    struct stat seen {};
    if (FileCalls::FStatAt(spot.folder, spot.name, &seen) == 0)
        (void)MakeWritable(spot, seen);
}

void OpenDataFileInSlot(int number, const QString& path)
{
    DataSlot& slot = Slot(number);
    if (slot.IsOpen())
        throw DataFileError(DataFileError::Action::Open, path, EBUSY);
    slot.fd_ = OpenDataDescriptor(path, O_CREAT);
    slot.position_ = 0;
    slot.path_ = path;
}

bool OpenExistingDataFile(const QString& path)
{
    DataSlot& slot = Slot(1);
    if (slot.IsOpen())
        throw DataFileError(DataFileError::Action::Open, path, EBUSY);
    const int fd = OpenDataDescriptor(path, 0);
    if (fd < 0)
        return false;
    slot.fd_ = fd;
    slot.position_ = 0;
    slot.path_ = path;
    return true;
}

void OpenDataFile(const QString& path)
{
    OpenDataFileInSlot(1, path);
}

void OpenDataFile2(const QString& path)
{
    OpenDataFileInSlot(2, path);
}

void CloseAllSlots()
{
    for (DataSlot& slot : Slots())
        slot.Close();
}
