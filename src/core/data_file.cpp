/*
 * The data-file layer: opening, reading and writing the program's files by POSIX calls, with
 * failures reported as DataFileError. Two numbered slots, Slot(1) and Slot(2), each hold a
 * descriptor, a path and a position that Read and Write advance, for callers that work through a
 * file in sequence. Every open goes through OpenDataDescriptor, which does not follow a link in
 * the last part of the path. On a refused access it calls the replaceable handler and ends the
 * program. Whole-file helpers read, create, overwrite and remove files, and ListDataFolder lists a
 * folder's visible regular files in a fixed order.
 */
#include "core/data_file.h"

#include "core/file_calls.h"
#include "core/layouts.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Index 0 is slot 1 and index 1 is slot 2. Slot() subtracts one, and any other number makes at()
// throw std::out_of_range.
std::array<DataSlot, 2>& Slots()
{
    static std::array<DataSlot, 2> all;
    return all;
}

std::function<void(const QString&)>& RefusedHandler()
{
    // Until SetAccessRefusedHandler replaces it, a refusal message goes to standard error only.
    static std::function<void(const QString&)> handler = [](const QString& message) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    };
    return handler;
}

bool IsHiddenName(const QString& fileName)
{
    return fileName.startsWith(QLatin1Char('.'));
}

QString FileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool IsRefusal(int error)
{
    // These errors end the program in OpenDataDescriptor instead of being thrown.
    return error == EACCES || error == EPERM || error == EROFS;
}

} // namespace

DataFileError::DataFileError(Action action, QString path, int errorNumber)
    : std::runtime_error(QFile::encodeName(path).toStdString() + ": " + std::strerror(errorNumber)),
      action_(action), path_(std::move(path)), errorNumber_(errorNumber)
{
}

QString DataFileError::UserMessage() const
{
    QString what;
    switch (action_) {
    case Action::Open: what = QStringLiteral("cannot be opened"); break;
    case Action::Read: what = QStringLiteral("cannot be read"); break;
    case Action::Write: what = QStringLiteral("cannot be written"); break;
    case Action::Delete: what = QStringLiteral("cannot be deleted"); break;
    }
    // On Linux, opening with O_NOFOLLOW fails with ELOOP when the path's last part is a link, and
    // CreateDataFile turns EEXIST on a link into ELOOP too, so that case gets its own wording
    // instead of the system's text.
    const QString fault =
        errorNumber_ == ELOOP
            ? QStringLiteral("The data file \"%1\" is a link to another place; the program does "
                             "not open its data files through links.")
                  .arg(path_)
            : QStringLiteral("The data file \"%1\" %2: %3.")
                  .arg(path_, what, QString::fromLocal8Bit(std::strerror(errorNumber_)));
    // With undoPending_ set, the message asks for a restart instead of saying that nothing
    // changed.
    const QString outcome =
        undoPending_ ? QStringLiteral("The files could not all be put back yet. Please restart the "
                                      "program: it puts them back as they were when it starts.")
                     : QStringLiteral("Nothing was changed.");
    return fault + QStringLiteral("\r\n\r\n") + outcome;
}

qint64 DataSlot::Length() const
{
    struct stat info {};
    if (FileCalls::FStat(fd_, &info) != 0)
        throw DataFileError(DataFileError::Action::Read, path_, errno);
    return info.st_size;
}

QByteArray DataSlot::Read(qint64 count)
{
    QByteArray bytes(static_cast<int>(count), '\0');
    qint64 done = 0;
    // pread may return fewer bytes than asked, so it loops. At end of file the result is simply
    // shorter, and the position moves by the bytes actually read.
    while (done < count) {
        const ssize_t got = FileCalls::PRead(fd_, bytes.data() + done,
                                             static_cast<size_t>(count - done), position_ + done);
        if (got < 0)
            throw DataFileError(DataFileError::Action::Read, path_, errno);
        if (got == 0)
            break;
        done += got;
    }
    bytes.resize(static_cast<int>(done));
    position_ += done;
    return bytes;
}

Money DataSlot::ReadMoney()
{
    const QByteArray bytes = Read(kMoneyBytes);
    // A short read at end of file gives zero rather than an error, though the position has still
    // moved past the partial bytes.
    if (bytes.size() < kMoneyBytes)
        return Money{};
    return DecodeMoney(bytes);
}

void DataSlot::Write(const QByteArray& bytes)
{
    // The position moves only after the whole buffer is written, so a failed write leaves it where
    // it was.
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
    if (FileCalls::FSync(fd_) != 0)
        throw DataFileError(DataFileError::Action::Write, path_, errno);
}

void DataSlot::Close()
{
    // A close error is ignored, and the slot is reset either way so it can be opened again;
    // closing a closed slot only resets it.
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

int OpenDataDescriptor(const QString& path, int flags)
{
    const QByteArray name = QFile::encodeName(path);
    // A read-only data file is made writable before it is opened.
    struct stat info {};
    // lstat does not follow links, so only a regular, non-hidden file gains the owner's write bit,
    // keeping its other mode bits. A failed chmod is ignored, and the open below then reports the
    // refusal.
    if (FileCalls::LStat(name, &info) == 0 && S_ISREG(info.st_mode)
        && !IsHiddenName(FileNameOf(path)) && (info.st_mode & S_IWUSR) == 0) {
        (void)::chmod(name.constData(), (info.st_mode & 07777) | S_IWUSR);
    }

    const int fd = FileCalls::Open(name, O_RDWR | O_NOFOLLOW | flags, 0666);
    if (fd >= 0)
        return fd;
    const int error = errno;
    // Without O_CREAT a missing file is not an error: the caller gets -1 and treats the file as
    // absent.
    if (error == ENOENT && (flags & O_CREAT) == 0)
        return -1;
    if (IsRefusal(error)) {
        RefusedHandler()(LockMessageText());
        // _Exit ends the program at once, without destructors or exit handlers.
        std::_Exit(1);
    }
    throw DataFileError(DataFileError::Action::Open, path, error);
}

namespace {

// Hidden, so that no listing counts it; a leftover of a stopped program is
// removed before the name is used again.
const QString kCreatingName = QStringLiteral(".creating.tmp");

} // namespace

void OpenDataFileInSlot(int number, const QString& path)
{
    DataSlot& slot = Slot(number);
    // A slot already open is never silently replaced: that open fails with EBUSY.
    if (slot.IsOpen())
        throw DataFileError(DataFileError::Action::Open, path, EBUSY);
    // With O_CREAT a missing file is created (mode 0666, narrowed by the umask), so this never
    // yields -1.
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

QString LockMessageText()
{
    return QStringLiteral("Error - One of the program's data files cannot be opened !   ")
         + QStringLiteral("\r\n\r\n")
         + QStringLiteral("Either another application has opened it or there is a fault in the "
                          "Windows file locking system.    ")
         + QStringLiteral("\r\n\r\n")
         + QStringLiteral("Please restart your computer.    ");
}

void SetAccessRefusedHandler(std::function<void(const QString&)> handler)
{
    RefusedHandler() = std::move(handler);
}

namespace {

// A name the file system holds as bytes that are not UTF-8 cannot be turned
// into a QString and back to the same bytes: opening it by its decoded name
// would reach another file, so such entries are not listed at all.
bool DecodesLosslessly(const char* bytes, const QString& decoded)
{
    return QFile::encodeName(decoded) == QByteArray(bytes);
}

bool IsRegularEntry(DIR* dir, const dirent* entry)
{
    // Some file systems report DT_UNKNOWN. Then fstatat, without following links, decides, so a
    // link to a file is not listed.
    if (entry->d_type == DT_REG)
        return true;
    if (entry->d_type != DT_UNKNOWN)
        return false;
    struct stat info {};
    return ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(info.st_mode);
}

} // namespace

bool FolderOrderLess(const QString& a, const QString& b)
{
    // Case-insensitive order comes first, then exact order for names that differ only in case:
    // "b", "a", "A" sort as "A", "a", "b", since 'A' is below 'a'.
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

QStringList ListDataFolder(const QString& folder)
{
    QStringList names;
    const QByteArray path = QFile::encodeName(folder);
    DIR* dir = ::opendir(path.constData());
    // A folder that cannot be opened lists as empty, with no error raised.
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.' || !IsRegularEntry(dir, entry))
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (DecodesLosslessly(entry->d_name, name))
            names.append(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), FolderOrderLess);
    return names;
}

bool DataFileExists(const QString& folder, const QString& fileName)
{
    if (IsHiddenName(fileName))
        return false;
    struct stat info {};
    return FileCalls::LStat(QFile::encodeName(folder + fileName), &info) == 0
        && S_ISREG(info.st_mode);
}

bool DeleteDataFile(const QString& path)
{
    return FileCalls::Unlink(QFile::encodeName(path)) == 0;
}

QString FolderOf(const QString& path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

DataEntry LookAtDataFile(const QString& path)
{
    struct stat info {};
    // With lstat, a link is reported as a link, never as what it points to, and a missing path as
    // a default DataEntry.
    if (FileCalls::LStat(QFile::encodeName(path), &info) != 0) {
        if (errno == ENOENT)
            return DataEntry{};
        throw DataFileError(DataFileError::Action::Read, path, errno);
    }
    if (S_ISLNK(info.st_mode))
        return DataEntry{DataEntry::Kind::Link, 0};
    if (!S_ISREG(info.st_mode))
        return DataEntry{DataEntry::Kind::Other, 0};
    return DataEntry{DataEntry::Kind::File, info.st_size};
}

std::optional<QByteArray> ReadDataFile(const QString& path)
{
    const int fd = OpenDataDescriptor(path, 0);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    struct stat info {};
    int error = 0;
    if (FileCalls::FStat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        error = EINVAL; // a device or a pipe may never end
    else
        error = FileCalls::ReadAllFrom(fd, 0, &bytes);
    (void)FileCalls::Close(fd);
    // The descriptor is already closed when the error is thrown.
    if (error != 0)
        throw DataFileError(DataFileError::Action::Read, path, error);
    return bytes;
}

void CreateDataFile(const QString& path, const QByteArray& content)
{
    // The temporary sits in the target's own folder, so the rename stays on one file system and
    // the file appears whole under its name or not at all.
    const QByteArray temporary = QFile::encodeName(FolderOf(path) + kCreatingName);
    if (const int error = FileCalls::WriteFlushedFile(temporary, content, 0666))
        throw DataFileError(DataFileError::Action::Write, path, error);
    // The rename never replaces: an existing name fails with EEXIST, which becomes ELOOP when the
    // name is a link. If that check itself fails, EEXIST stands, and the temporary is removed
    // either way.
    if (FileCalls::RenameNoReplace(temporary, QFile::encodeName(path)) != 0) {
        int error = errno;
        if (error == EEXIST) {
            try {
                if (LookAtDataFile(path).kind == DataEntry::Kind::Link)
                    error = ELOOP;
            } catch (const DataFileError&) {
            }
        }
        (void)FileCalls::Unlink(temporary);
        throw DataFileError(DataFileError::Action::Write, path, error);
    }
}

void OverwriteDataFile(const QString& path, const QByteArray& content)
{
    // With O_CREAT the descriptor is never -1 here: a failed open throws or ends the program.
    const int fd = OpenDataDescriptor(path, O_CREAT);
    int error = FileCalls::WriteAllAt(fd, content, 0);
    // Truncating drops the tail of a longer old content. The first error is kept, and a close
    // error counts only when nothing failed before it.
    if (error == 0 && FileCalls::FTruncate(fd, content.size()) != 0)
        error = errno;
    if (error == 0 && FileCalls::FSync(fd) != 0)
        error = errno;
    if (FileCalls::Close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        throw DataFileError(DataFileError::Action::Write, path, error);
}

void RemoveDataFile(const QString& path)
{
    // A file that is already missing counts as removed.
    if (FileCalls::Unlink(QFile::encodeName(path)) != 0 && errno != ENOENT)
        throw DataFileError(DataFileError::Action::Delete, path, errno);
}

void SyncDataFolder(const QString& folder)
{
    // Flushes the folder itself, so that names created, renamed or removed in it are on disk.
    if (const int error = FileCalls::SyncFolder(folder))
        throw DataFileError(DataFileError::Action::Write, folder, error);
}
