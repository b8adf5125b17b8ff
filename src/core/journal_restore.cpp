#include "core/journal_restore.h"

#include "core/data_file.h"
#include "core/file_calls.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

using Kind = JournalEntry::Kind;

void RestoreHead(const QString& path, const JournalEntry& entry)
{
    const int fd = OpenDataDescriptor(path, 0);
    if (fd < 0)
        throw DataFileError(DataFileError::Action::Write, path, ENOENT);
    int error = 0;
    struct stat info {};
    QByteArray head(static_cast<qsizetype>(entry.bytes.size()), '\0');
    if (FileCalls::FStat(fd, &info) != 0) {
        error = errno;
    } else if (info.st_size != entry.length
               || FileCalls::PRead(fd, head.data(), static_cast<size_t>(head.size()), 0)
                      != head.size()
               || head != entry.bytes) {
        if (FileCalls::FTruncate(fd, entry.length) != 0)
            error = errno;
        if (error == 0)
            error = FileCalls::WriteAllAt(fd, entry.bytes, 0);
        if (error == 0 && FileCalls::FSync(fd) != 0)
            error = errno;
    }
    (void)FileCalls::Close(fd);
    if (error != 0)
        throw DataFileError(DataFileError::Action::Write, path, error);
}

// The old file takes its name back from its second name. With no second name
// left it is back already: the second name goes only once it has been
// renamed back (or once the change committed, when there is no journal).
void RestoreLinked(const QString& dataFolder, const QString& path, const JournalEntry& entry)
{
    const QString kept = PathOf(dataFolder, entry.bytes);
    if (FileCalls::Rename(QFile::encodeName(kept), QFile::encodeName(path)) != 0) {
        if (errno == ENOENT)
            return;
        throw DataFileError(DataFileError::Action::Write, path, errno);
    }
    // When the file was never replaced, both names are the same file and the
    // rename leaves them both: the second one goes here.
    RemoveDataFile(kept);
}

// Puts one file back. Safe to repeat: a file already in its old state is
// left alone, so that a start-up stopped half way through this can run again.
void Restore(const QString& dataFolder, const JournalEntry& entry)
{
    const QString path = PathOf(dataFolder, entry.relative);
    switch (entry.kind) {
    case Kind::Absent:
        if (LookAtDataFile(path).kind != DataEntry::Kind::Missing)
            RemoveDataFile(path);
        return;
    case Kind::Whole: {
        const DataEntry now = LookAtDataFile(path);
        if (now.kind == DataEntry::Kind::File && now.length == entry.bytes.size()
            && ReadDataFile(path) == entry.bytes)
            return;
        // In place: no new disk space is needed to go back, even on a full disk.
        OverwriteDataFile(path, entry.bytes);
        return;
    }
    case Kind::Head:
        RestoreHead(path, entry);
        return;
    case Kind::Linked:
        RestoreLinked(dataFolder, path, entry);
        return;
    }
}

} // namespace

QSet<QString> FoldersOf(const QString& dataFolder, const std::vector<JournalEntry>& entries)
{
    QSet<QString> folders{dataFolder};
    for (const JournalEntry& entry : entries)
        folders.insert(FolderOf(PathOf(dataFolder, entry.relative)));
    return folders;
}

void RestoreAll(const QString& dataFolder, const std::vector<JournalEntry>& entries)
{
    for (const JournalEntry& entry : entries)
        Restore(dataFolder, entry);
    // A folder that is gone (an archive folder removed by hand) holds
    // nothing to flush.
    for (const QString& folder : FoldersOf(dataFolder, entries)) {
        if (const int error = FileCalls::SyncFolder(folder); error != 0 && error != ENOENT)
            throw DataFileError(DataFileError::Action::Write, folder, error);
    }
    RemoveDataFile(dataFolder + kJournalName);
    // Should this not last, the journal comes back and puts back the same
    // old states again: the outcome is the same.
    (void)FileCalls::SyncFolder(dataFolder);
}

void ReplayPendingJournal(const QString& dataFolder)
{
    const QString journal = dataFolder + kJournalName;
    // Without blocking: a pipe in the journal's place would hold the open
    // (and every start) for ever.
    const int fd = FileCalls::Open(QFile::encodeName(journal), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        // No data folder at all is start-up's to report, on Tot.dat.
        if (errno == ENOENT || errno == ENOTDIR)
            return;
        if (errno != ELOOP)
            throw DataFileError(DataFileError::Action::Open, journal, errno);
    }
    QByteArray bytes;
    int error = fd < 0 ? EBADMSG : 0;
    if (error == 0) {
        // Anything but a regular file (a pipe, a folder, a device) is no
        // journal the program wrote.
        struct stat info {};
        if (FileCalls::FStat(fd, &info) != 0)
            error = errno;
        else if (!S_ISREG(info.st_mode))
            error = EBADMSG;
        else
            error = FileCalls::ReadAllFrom(fd, 0, &bytes, kLargestDataFile);
    }
    if (fd >= 0)
        (void)FileCalls::Close(fd);
    if (error != 0 && error != EBADMSG && error != EFBIG)
        throw DataFileError(DataFileError::Action::Read, journal, error);

    const std::optional<std::vector<JournalEntry>> entries =
        error == 0 ? DecodeJournal(bytes) : std::nullopt;
    if (!entries) {
        // Not one the program wrote whole: its states cannot be trusted.
        (void)FileCalls::Rename(QFile::encodeName(journal),
                                QFile::encodeName(dataFolder + kDamagedJournalName));
        throw DataFileError(DataFileError::Action::Read, journal, EBADMSG);
    }
    try {
        RestoreAll(dataFolder, *entries);
    } catch (DataFileError& failure) {
        failure.SetUndoPending();
        throw;
    }
}
