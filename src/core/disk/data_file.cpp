#include "core/disk/data_file.h"

#include "core/disk/file_calls.h"
#include "core/values/layouts.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The spot of a path, reached as the path leads: only for routines that are
// given a path.
Spot ByPath(const QString& path)
{
    return Spot{AT_FDCWD, QFile::encodeName(path), path};
}

} // namespace

DataEntry LookAtDataFile(const Spot& spot)
{
    struct stat info {};
    if (FileCalls::FStatAt(spot.folder, spot.name, &info) != 0) {
        if (errno == ENOENT)
            return DataEntry{};
        throw DataFileError(DataFileError::Action::Read, spot.path, errno);
    }
    return EntryOf(info);
}

DataEntry LookAtDataFile(const QString& path)
{
    return LookAtDataFile(ByPath(path));
}

std::optional<QByteArray> ReadDataFile(const Spot& spot, quint64* identity)
{
    int fd = -1;
    std::optional<QByteArray> bytes = ReadDataFile(spot, identity, &fd);
    if (fd >= 0)
        (void)FileCalls::Close(fd);
    return bytes;
}

std::optional<QByteArray> ReadDataFile(const Spot& spot, quint64* identity, int* open)
{
    if (identity)
        *identity = 0;
    *open = -1;
    struct stat info {};
    const int fd = OpenDataDescriptor(spot, 0, &info);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    int error = 0;
    if (info.st_size > kLargestDataFile)
        error = EFBIG; // refused before any memory is set aside for it
    else {
        // The length the open file's fstat gave: a read that brings it whole
        // needs no look past it (no one else writes the data set's files
        // while the program holds its lock), and a short one goes on.
        bytes.reserve(static_cast<qsizetype>(info.st_size));
        error = FileCalls::ReadFrom(fd, 0, info.st_size, FileCalls::ReadTo::Count, &bytes);
    }
    if (error != 0) {
        (void)FileCalls::Close(fd);
        throw DataFileError(DataFileError::Action::Read, spot.path, error);
    }
    if (identity)
        *identity = info.st_ino;
    *open = fd;
    return bytes;
}

std::optional<QByteArray> ReadDataFile(const QString& path, quint64* identity)
{
    return ReadDataFile(ByPath(path), identity);
}

void CreateDataFile(const Spot& spot, const QByteArray& content)
{
    const QByteArray temporary = QFile::encodeName(kCreatingName);
    if (const int error = FileCalls::WriteFlushedFileAt(spot.folder, temporary, content, 0666))
        throw DataFileError(DataFileError::Action::Write, spot.path, error);
    if (FileCalls::RenameNoReplaceAt(spot.folder, temporary, spot.folder, spot.name) != 0) {
        int error = errno;
        if (error == EEXIST) {
            try {
                if (LookAtDataFile(spot).kind == DataEntry::Kind::Link)
                    error = ELOOP;
            } catch (const DataFileError&) {
                // The name is taken either way; EEXIST says so.
            }
        }
        (void)FileCalls::UnlinkAt(spot.folder, temporary);
        throw DataFileError(DataFileError::Action::Write, spot.path, error);
    }
}

void OverwriteDataFile(const Spot& spot, const QByteArray& content)
{
    if (spot.open >= 0) {
        if (const int error = FileCalls::Rewrite(spot.open, content, spot.length))
            throw DataFileError(DataFileError::Action::Write, spot.path, error);
        return;
    }
    struct stat info {};
    const int fd = OpenDataDescriptor(spot, O_CREAT, &info);
    if (const int error = FileCalls::RewriteAndClose(fd, content, info.st_size))
        throw DataFileError(DataFileError::Action::Write, spot.path, error);
}

void WriteDataFileInPlace(const Spot& spot, const std::vector<FilePiece>& pieces)
{
    struct stat info {};
    const int fd = spot.open >= 0 ? spot.open : OpenDataDescriptor(spot, O_CREAT, &info);
    int error = 0;
    for (const FilePiece& piece : pieces) {
        if (error == 0)
            error = FileCalls::WriteAllAt(fd, piece.bytes, piece.at);
    }
    if (error == 0 && FileCalls::FDataSync(fd) != 0)
        error = errno;
    if (fd != spot.open)
        (void)FileCalls::Close(fd);
    if (error != 0)
        throw DataFileError(DataFileError::Action::Write, spot.path, error);
}

void RemoveDataFile(const Spot& spot)
{
    if (FileCalls::UnlinkAt(spot.folder, spot.name) != 0 && errno != ENOENT)
        throw DataFileError(DataFileError::Action::Delete, spot.path, errno);
}

void RemoveDataFile(const QString& path)
{
    RemoveDataFile(ByPath(path));
}

void SyncDataFolder(int folder, const QString& shown)
{
    if (FileCalls::FSync(folder) != 0)
        throw DataFileError(DataFileError::Action::Write, shown, errno);
}

void ReplaceDataFile(const QString& path, Money value)
{
    const int folder =
        FileCalls::Open(QFile::encodeName(ParentFolderOf(path)), O_RDONLY | O_DIRECTORY);
    if (folder < 0)
        throw DataFileError(DataFileError::Action::Write, path, errno);
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    try {
        ReplaceDataFileContent(Spot{folder, QFile::encodeName(name), path}, EncodeMoney(value));
    } catch (const DataFileError&) {
        (void)FileCalls::Close(folder);
        throw;
    }
    // The file holds the new value whether or not its new name lasts through
    // a power cut; only that is at stake here.
    (void)FileCalls::FSync(folder);
    (void)FileCalls::Close(folder);
}

void ReplaceDataFileContent(const Spot& spot, const QByteArray& content)
{
    const QByteArray temporary = QFile::encodeName(kReplacingName);
    // A link in the file's place would be replaced by a file and lost.
    if (LookAtDataFile(spot).kind == DataEntry::Kind::Link)
        throw DataFileError(DataFileError::Action::Write, spot.path, ELOOP);
    // The bytes must be on disk before the new file takes the old one's place.
    if (const int error = FileCalls::WriteFlushedFileAt(spot.folder, temporary, content, 0666))
        throw DataFileError(DataFileError::Action::Write, spot.path, error);
    if (FileCalls::RenameAt(spot.folder, temporary, spot.folder, spot.name) != 0) {
        const int error = errno;
        (void)FileCalls::UnlinkAt(spot.folder, temporary);
        throw DataFileError(DataFileError::Action::Write, spot.path, error);
    }
}
