#include "core/journal/journal_restore.h"

#include "core/disk/data_file.h"
#include "core/disk/file_calls.h"
#include "core/disk/open_data_set.h"
#include "core/journal/journal_trust.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

using Kind = JournalEntry::Kind;

// Whether the open file is `length` bytes long and begins with `head`.
bool Holds(int fd, qint64 length, const QByteArray& head)
{
    struct stat info {};
    if (FileCalls::FStat(fd, &info) != 0 || info.st_size != length)
        return false;
    QByteArray now;
    return FileCalls::ReadFrom(fd, 0, head.size(), FileCalls::ReadTo::Count, &now) == 0
        && now == head;
}

// Whether the file at `spot` already holds its old state; false too when it
// cannot be looked at, for the writing that follows to report.
bool AlreadyBack(const Spot& spot, qint64 length, const QByteArray& head)
{
    const int fd = OpenSpot(spot, O_RDONLY);
    if (fd < 0)
        return false;
    const bool back = Holds(fd, length, head);
    (void)FileCalls::Close(fd);
    return back;
}

void RestoreAbsent(const Spot& spot)
{
    struct stat info {};
    if (FileCalls::FStatAt(spot.folder, spot.name, &info) != 0) {
        if (errno == ENOENT)
            return;
        throw DataFileError(DataFileError::Action::Delete, spot.path, errno);
    }
    // A file or a link goes; a folder is nothing an action makes there.
    if (S_ISDIR(info.st_mode))
        throw DataFileError(DataFileError::Action::Delete, spot.path, EISDIR);
    if (FileCalls::UnlinkAt(spot.folder, spot.name) != 0 && errno != ENOENT)
        throw DataFileError(DataFileError::Action::Delete, spot.path, errno);
}

// In place: no new disk space is needed to go back, even on a full disk.
void RestoreWhole(const Spot& spot, const QByteArray& bytes)
{
    if (AlreadyBack(spot, bytes.size(), bytes))
        return;
    const int fd = OpenSpot(spot, O_RDWR | O_CREAT);
    if (fd < 0)
        throw DataFileError(DataFileError::Action::Write, spot.path, errno);
    if (const int error = FileCalls::RewriteAndClose(fd, bytes))
        throw DataFileError(DataFileError::Action::Write, spot.path, error);
}

void RestoreHead(const Spot& spot, const JournalEntry& entry)
{
    if (AlreadyBack(spot, entry.length, entry.bytes))
        return;
    const int fd = OpenSpot(spot, O_RDWR);
    if (fd < 0)
        throw DataFileError(DataFileError::Action::Write, spot.path, errno);
    // Putting back only cuts what was appended: a file shorter than its old
    // length is not what the action left, and is not grown.
    struct stat info {};
    int error = FileCalls::FStat(fd, &info) != 0      ? errno
              : info.st_size < entry.length          ? EINVAL
              : FileCalls::FTruncate(fd, entry.length) == 0 ? 0
                                                     : errno;
    if (error == 0)
        error = FileCalls::WriteAllAt(fd, entry.bytes, 0);
    if (error == 0 && FileCalls::FDataSync(fd) != 0)
        error = errno;
    (void)FileCalls::Close(fd);
    if (error != 0)
        throw DataFileError(DataFileError::Action::Write, spot.path, error);
}

// The old file takes its name back from its second name. With no second name
// left it is back already: the second name goes only once it has been
// renamed back (or once the change committed, when there is no journal).
void RestoreLinked(OpenDataSet& tree, const Spot& spot, const JournalEntry& entry)
{
    const int keptFolder = tree.FolderOf(entry.bytes);
    if (keptFolder < 0) {
        if (errno == ENOENT)
            return;
        throw DataFileError(DataFileError::Action::Write, spot.path, errno);
    }
    const QByteArray kept = OpenDataSet::NameOf(entry.bytes);
    if (FileCalls::RenameAt(keptFolder, kept, spot.folder, spot.name) != 0) {
        if (errno == ENOENT)
            return;
        throw DataFileError(DataFileError::Action::Write, spot.path, errno);
    }
    // When the file was never replaced, both names are the same file and the
    // rename leaves them both: the second one goes here.
    if (FileCalls::UnlinkAt(keptFolder, kept) != 0 && errno != ENOENT)
        throw DataFileError(DataFileError::Action::Delete,
                            PathOf(tree.DataFolder(), entry.bytes), errno);
}

// Puts one file back. Safe to repeat: a file already in its old state is
// left alone, so that a start-up stopped half way through this can run again.
void Restore(OpenDataSet& tree, const JournalEntry& entry)
{
    if (entry.kind == Kind::Absent) {
        // A folder on the way that is gone holds no file.
        if (tree.FolderOf(entry.relative) < 0 && errno == ENOENT)
            return;
    }
    const Spot spot = SpotOf(tree, entry.relative);
    switch (entry.kind) {
    case Kind::Absent:
        RestoreAbsent(spot);
        return;
    case Kind::Whole:
        RestoreWhole(spot, entry.bytes);
        return;
    case Kind::Head:
        RestoreHead(spot, entry);
        return;
    case Kind::Linked:
        RestoreLinked(tree, spot, entry);
        return;
    case Kind::Record:
        return; // its file is put back by the entry that keeps it
    }
}

// A change whose record stands is finished as its commit would have: the old
// files' second names go (one left is removed at the next start), then the
// journal.
void FinishCommitted(OpenDataSet& tree, const std::vector<JournalEntry>& entries)
{
    for (const JournalEntry& entry : entries) {
        if (entry.kind != Kind::Linked)
            continue;
        const int folder = tree.FolderOf(entry.bytes);
        if (folder >= 0)
            (void)FileCalls::UnlinkAt(folder, OpenDataSet::NameOf(entry.bytes));
    }
    if (FileCalls::UnlinkAt(tree.Root(), QFile::encodeName(kJournalName)) != 0 && errno != ENOENT)
        throw DataFileError(DataFileError::Action::Delete, tree.DataFolder() + kJournalName, errno);
}

void RestoreAllIn(OpenDataSet& tree, const std::vector<JournalEntry>& entries)
{
    const QString& dataFolder = tree.DataFolder();
    std::optional<DataFileError> lasting;
    for (const JournalEntry& entry : entries) {
        try {
            Restore(tree, entry);
        } catch (const DataFileError& failure) {
            if (!IsLasting(failure.errorNumber()))
                throw;
            if (!lasting)
                lasting = failure;
        }
    }
    // A folder that is gone (an archive folder removed by hand), or that
    // cannot be reached without a link, holds nothing put back to flush.
    std::set<QByteArray> folders{QByteArray()};
    for (const JournalEntry& entry : entries)
        folders.insert(entry.relative.left(std::max<qsizetype>(0, entry.relative.lastIndexOf('/'))));
    for (const QByteArray& folder : folders) {
        const int fd = folder.isEmpty() ? tree.Root() : tree.FolderOf(folder + "/x");
        if (fd < 0)
            continue;
        if (FileCalls::FSync(fd) != 0)
            throw DataFileError(DataFileError::Action::Write,
                                folder.isEmpty() ? dataFolder : PathOf(dataFolder, folder + '/'),
                                errno);
    }
    if (lasting)
        throw LastingRestoreFailure(*lasting);
    if (FileCalls::UnlinkAt(tree.Root(), QFile::encodeName(kJournalName)) != 0 && errno != ENOENT)
        throw DataFileError(DataFileError::Action::Delete, dataFolder + kJournalName, errno);
    // Should this not last, the journal comes back and puts back the same
    // old states again: the outcome is the same.
    (void)FileCalls::FSync(tree.Root());
}

// The most journals kept set aside side by side: past it, a start says what
// to remove instead of looking further.
constexpr int kMostSetAside = 999;

// Moves the journal, whatever it is (a file, a folder, a pipe, a link), to
// the first free name of the set-aside series, never over an earlier one, and
// flushes the move: the name it took. When it cannot be moved, throws
// DataFileError saying what to remove.
QString SetJournalAside(OpenDataSet& tree)
{
    const QString journal = tree.DataFolder() + kJournalName;
    int error = 0;
    for (int number = 1; number <= kMostSetAside; ++number) {
        const QString aside = DamagedJournalName(number);
        if (FileCalls::RenameNoReplaceAt(tree.Root(), QFile::encodeName(kJournalName), tree.Root(),
                                         QFile::encodeName(aside))
            == 0) {
            (void)FileCalls::FSync(tree.Root());
            return tree.DataFolder() + aside;
        }
        error = errno;
        if (error != EEXIST)
            break;
    }
    DataFileError failure(DataFileError::Action::Write, journal, error);
    failure.SetOutcome(QStringLiteral("The record of a stopped action cannot be used and could not "
                                      "be set aside. Remove \"%1\", then start the program again.")
                           .arg(journal));
    throw failure;
}

} // namespace

void RestoreAll(OpenDataSet& tree, const std::vector<JournalEntry>& entries)
{
    RestoreAllIn(tree, entries);
}

void RestoreOne(OpenDataSet& tree, const JournalEntry& entry)
{
    Restore(tree, entry);
}

void ReplayPendingJournal(OpenDataSet& tree)
{
    const QString& dataFolder = tree.DataFolder();
    const QString journal = dataFolder + kJournalName;
    if (tree.Root() < 0) {
        // No data folder at all is start-up's to report, on Tot.dat.
        if (tree.RootError() == ENOENT || tree.RootError() == ENOTDIR)
            return;
        throw DataFileError(DataFileError::Action::Open, dataFolder, tree.RootError());
    }
    const int fd = OpenJournal(tree.Root(), QFile::encodeName(kJournalName));
    if (fd < 0 && errno == ENOENT)
        return;
    const JournalVerdict verdict = JudgeJournal(tree, fd);
    if (verdict.state == JournalVerdict::State::None)
        return;
    if (verdict.state == JournalVerdict::State::Cut) {
        // Nothing to put back. Should the removal not last, the same cut
        // journal comes back and goes again.
        if (FileCalls::UnlinkAt(tree.Root(), QFile::encodeName(kJournalName)) != 0
            && errno != ENOENT)
            throw DataFileError(DataFileError::Action::Delete, journal, errno);
        return;
    }
    if (verdict.state == JournalVerdict::State::Damaged) {
        // Not one the program wrote whole: its states cannot be trusted.
        const QString aside = SetJournalAside(tree);
        DataFileError failure(DataFileError::Action::Read, journal, verdict.error);
        failure.SetOutcome(
            QStringLiteral("It was set aside as \"%1\"; every file was left as it is.").arg(aside));
        throw JournalSetAside(failure);
    }
    const std::vector<JournalEntry>& entries = verdict.entries;
    try {
        if (CommitStands(tree, entries)) {
            FinishCommitted(tree, entries);
            return;
        }
        RestoreAllIn(tree, entries);
    } catch (LastingRestoreFailure& failure) {
        // Kept, it would stop every start the same way: every other file is
        // back, and the user is told which one is not.
        const QString aside = SetJournalAside(tree);
        failure.SetOutcome(
            QStringLiteral("That file could not be put back as it was before the program was "
                           "stopped; every other file was. The record of the stopped action was "
                           "set aside as \"%1\".")
                .arg(aside));
        throw JournalSetAside(failure);
    } catch (DataFileError& failure) {
        failure.SetUndoPending();
        throw;
    }
}
