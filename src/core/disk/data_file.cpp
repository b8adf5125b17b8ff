#include "core/disk/data_file.h"

#include "core/disk/file_calls.h"
#include "core/values/layouts.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

DataEntry LookAtDataFile(const QString& path)
{
    struct stat info {};
    if (FileCalls::LStat(QFile::encodeName(path), &info) != 0) {
        if (errno == ENOENT)
            return DataEntry{};
        throw DataFileError(DataFileError::Action::Read, path, errno);
    }
    return EntryOf(info);
}

std::optional<QByteArray> ReadDataFile(const QString& path, quint64* identity)
{
    if (identity)
        *identity = 0;
    struct stat info {};
    const int fd = OpenDataDescriptor(path, 0, &info);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    int error = 0;
    if (info.st_size > kLargestDataFile)
        error = EFBIG; // refused before any memory is set aside for it
    else {
        bytes.reserve(static_cast<qsizetype>(info.st_size) + 1);
        error = FileCalls::ReadFrom(fd, 0, kLargestDataFile, FileCalls::ReadTo::End, &bytes);
    }
    (void)FileCalls::Close(fd);
    if (error != 0)
        throw DataFileError(DataFileError::Action::Read, path, error);
    if (identity)
        *identity = info.st_ino;
    return bytes;
}

void CreateDataFile(const QString& path, const QByteArray& content)
{
    const QByteArray temporary = QFile::encodeName(ParentFolderOf(path) + kCreatingName);
    if (const int error = FileCalls::WriteFlushedFile(temporary, content, 0666))
        throw DataFileError(DataFileError::Action::Write, path, error);
    if (FileCalls::RenameNoReplace(temporary, QFile::encodeName(path)) != 0) {
        int error = errno;
        if (error == EEXIST) {
            try {
                if (LookAtDataFile(path).kind == DataEntry::Kind::Link)
                    error = ELOOP;
            } catch (const DataFileError&) {
                // The name is taken either way; EEXIST says so.
            }
        }
        (void)FileCalls::Unlink(temporary);
        throw DataFileError(DataFileError::Action::Write, path, error);
    }
}

void OverwriteDataFile(const QString& path, const QByteArray& content)
{
    const int fd = OpenDataDescriptor(path, O_CREAT);
    if (const int error = FileCalls::RewriteAndClose(fd, content))
        throw DataFileError(DataFileError::Action::Write, path, error);
}

void RemoveDataFile(const QString& path)
{
    if (FileCalls::Unlink(QFile::encodeName(path)) != 0 && errno != ENOENT)
        throw DataFileError(DataFileError::Action::Delete, path, errno);
}

void SyncDataFolder(const QString& folder)
{
    if (const int error = FileCalls::SyncFolder(folder))
        throw DataFileError(DataFileError::Action::Write, folder, error);
}

void ReplaceDataFile(const QString& path, Money value)
{
    ReplaceDataFileContent(path, EncodeMoney(value));
    // The file holds the new value whether or not its new name lasts through
    // a power cut; only that is at stake here.
    (void)FileCalls::SyncFolder(ParentFolderOf(path));
}

void ReplaceDataFileContent(const QString& path, const QByteArray& content)
{
    const QString folder = ParentFolderOf(path);
    const QByteArray temporary = QFile::encodeName(folder + kReplacingName);
    const QByteArray target = QFile::encodeName(path);

    // A link in the file's place would be replaced by a file and lost.
    if (LookAtDataFile(path).kind == DataEntry::Kind::Link)
        throw DataFileError(DataFileError::Action::Write, path, ELOOP);
    // The bytes must be on disk before the new file takes the old one's place.
    if (const int error = FileCalls::WriteFlushedFile(temporary, content, 0666))
        throw DataFileError(DataFileError::Action::Write, path, error);
    if (FileCalls::Rename(temporary, target) != 0) {
        const int error = errno;
        (void)FileCalls::Unlink(temporary);
        throw DataFileError(DataFileError::Action::Write, path, error);
    }
}
