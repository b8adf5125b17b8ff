#include "core/journal/journal.h"

#include "core/disk/data_file.h"
#include "core/disk/data_slot.h"
#include "core/disk/file_calls.h"
#include "core/journal/journal_format.h"
#include "core/journal/journal_restore.h"
#include "core/values/layouts.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <set>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

using Kind = JournalEntry::Kind;

JournalEntry EntryFor(const QString& dataFolder, const QString& path)
{
    const std::optional<QByteArray> relative = RelativeTo(dataFolder, path);
    if (!relative)
        throw DataFileError(DataFileError::Action::Write, path, EXDEV);
    JournalEntry entry;
    entry.relative = *relative;
    return entry;
}

// Whether the action made a name appear or go where `entry` keeps a file, as
// the folder stands now. `identity` is the file that had the name when it was
// kept (0: none, or not known).
bool NameChanged(OpenDataSet& tree, const JournalEntry& entry, quint64 identity)
{
    switch (entry.kind) {
    case Kind::Head:
    case Kind::Record:
        return false; // appended to and rewritten in place; the record's own folder is the commit's
    case Kind::Linked:
        return true; // a new file was renamed over it
    case Kind::Absent:
    case Kind::Whole:
        break;
    }
    const DataEntry now = LookAtDataFile(SpotOf(tree, entry.relative));
    if (entry.kind == Kind::Absent)
        return now.kind != DataEntry::Kind::Missing;
    // Removed, or replaced whole by a rename: while the new file was written
    // the old one still stood, so that the two are never the same file.
    return now.kind == DataEntry::Kind::Missing || identity == 0 || now.identity != identity;
}

// The folder `relative` (a path within the data folder, "" for the data
// folder itself) as messages name it.
QString ShownFolder(const QString& dataFolder, const QByteArray& relative)
{
    return relative.isEmpty() ? dataFolder : PathOf(dataFolder, relative + '/');
}

} // namespace

JournaledChange::JournaledChange(QString dataFolder) : dataFolder_(std::move(dataFolder))
{
    // Looked for by its path, so that an action with nothing pending opens
    // its data set only when it first reaches a file.
    const int fd = FileCalls::Open(QFile::encodeName(dataFolder_ + kJournalName), O_RDONLY);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR))
        return;
    if (fd >= 0)
        (void)FileCalls::Close(fd);
    ReplayPendingJournal(DataSet());
}

JournaledChange::JournaledChange(OpenDataSet& tree) : dataFolder_(tree.DataFolder()), tree_(&tree)
{
    ReplayPendingJournal(tree);
}

JournaledChange::~JournaledChange()
{
    if (begun_ && !finished_)
        (void)Undo();
}

OpenDataSet& JournaledChange::DataSet()
{
    if (!tree_)
        tree_ = &own_.emplace(dataFolder_, OpenDataSet::MayBeMissing{});
    return *tree_;
}

Spot JournaledChange::SpotOf(const QString& path)
{
    return ::SpotOf(DataSet(), EntryFor(dataFolder_, path).relative);
}

std::optional<QByteArray> JournaledChange::Keep(const QString& path)
{
    JournalEntry entry = EntryFor(dataFolder_, path);
    quint64 identity = 0;
    std::optional<QByteArray> content = ReadDataFile(::SpotOf(DataSet(), entry.relative), &identity);
    if (content) {
        entry.kind = Kind::Whole;
        entry.bytes = *content;
    }
    entries_.push_back(std::move(entry));
    identities_.push_back(identity);
    return content;
}

qint64 JournaledChange::KeepHead(const QString& path, char* lastByte)
{
    JournalEntry entry = EntryFor(dataFolder_, path);
    entry.kind = Kind::Head;
    struct stat info {};
    const int fd = OpenDataDescriptor(::SpotOf(DataSet(), entry.relative), 0, &info);
    if (fd < 0)
        throw DataFileError(DataFileError::Action::Open, path, ENOENT);
    int error = 0;
    entry.length = info.st_size;
    entry.bytes.resize(static_cast<qsizetype>(std::min<qint64>(kMoneyBytes, entry.length)));
    if (FileCalls::PRead(fd, entry.bytes.data(), static_cast<size_t>(entry.bytes.size()), 0)
        != entry.bytes.size())
        error = errno != 0 ? errno : EIO;
    if (error == 0 && lastByte != nullptr) {
        *lastByte = 0;
        if (entry.length > 0 && FileCalls::PRead(fd, lastByte, 1, entry.length - 1) != 1)
            error = errno != 0 ? errno : EIO;
    }
    (void)FileCalls::Close(fd);
    if (error != 0)
        throw DataFileError(DataFileError::Action::Read, path, error);
    const qint64 length = entry.length;
    entries_.push_back(std::move(entry));
    identities_.push_back(0);
    return length;
}

void JournaledChange::KeepLinked(const QString& path, const QString& keptPath,
                                 const QByteArray& content)
{
    JournalEntry entry = EntryFor(dataFolder_, path);
    const JournalEntry kept = EntryFor(dataFolder_, keptPath);
    const Spot from = ::SpotOf(DataSet(), entry.relative);
    const Spot to = ::SpotOf(DataSet(), kept.relative);
    if (FileCalls::LinkAt(from.folder, from.name, to.folder, to.name) == 0) {
        entry.kind = Kind::Linked;
        entry.bytes = kept.relative;
    } else if (FileCalls::KeepsNoSecondNames(errno)) {
        entry.kind = Kind::Whole;
        entry.bytes = content;
    } else {
        throw DataFileError(DataFileError::Action::Write, path, errno);
    }
    entries_.push_back(std::move(entry));
    identities_.push_back(0);
}

void JournaledChange::SetCommitRecord(const QString& path, qint64 at, QByteArray bytes)
{
    JournalEntry entry = EntryFor(dataFolder_, path);
    entry.kind = Kind::Record;
    entry.length = at;
    entry.bytes = std::move(bytes);
    entries_.push_back(std::move(entry));
    identities_.push_back(0);
}

void JournaledChange::Begin()
{
    // Begun before the journal is written: whatever part of it reached the
    // disk, an undo now puts back (and finds nothing to put back) and removes
    // it, so that no journal outlives the action unnoticed.
    begun_ = true;
    WriteJournalFile(DataSet(), entries_);
}

void JournaledChange::Commit()
{
    if (!begun_ || finished_)
        return;
    OpenDataSet& tree = DataSet();
    // Every file is on disk already: its writer flushed it. What is left are
    // the names that appeared or went, each folder once.
    std::set<QByteArray> folders;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (NameChanged(tree, entries_[i], identities_[i])) {
            const QByteArray& relative = entries_[i].relative;
            folders.insert(relative.left(std::max<qsizetype>(0, relative.lastIndexOf('/'))));
        }
    }
    for (const QByteArray& folder : folders) {
        const int fd = tree.Folder(folder);
        if (fd < 0)
            throw DataFileError(DataFileError::Action::Write, ShownFolder(dataFolder_, folder),
                                errno);
        SyncDataFolder(fd, ShownFolder(dataFolder_, folder));
    }
    if (const JournalEntry* record = CommitRecordOf(entries_)) {
        bool written = false;
        try {
            WriteCommitRecord(*record, &written);
        } catch (const DataFileError&) {
            // Written whole but not known to be on disk, the record already
            // decides what the next start does: it goes before anything else
            // is put back, or the change stands, as the next start will find
            // it.
            if (written && !PutBackBeforeTheRest(*record)) {
                finished_ = true;
                RemoveJournalQuietly();
                RemoveSecondNames();
                return;
            }
            throw;
        }
        // The change stands. A journal that cannot be removed, or whose
        // removal does not last, is finished by its record at the next
        // replay: the start's, or the next action's.
        finished_ = true;
        RemoveJournalQuietly();
        RemoveSecondNames();
        return;
    }
    RemoveDataFile(::SpotOf(tree, QFile::encodeName(kJournalName)));
    if (FileCalls::FSync(tree.Root()) != 0) {
        const int error = errno;
        // The journal's removal may not last: it comes back so that the undo
        // that follows runs under it. When even that fails, the action stands
        // (every file is flushed in its new state) and is reported as done.
        try {
            WriteJournalFile(tree, entries_);
        } catch (const DataFileError&) {
            finished_ = true;
            return;
        }
        throw DataFileError(DataFileError::Action::Write, dataFolder_, error);
    }
    finished_ = true;
    RemoveSecondNames();
}

void JournaledChange::WriteCommitRecord(const JournalEntry& record, bool* written)
{
    const Spot spot = ::SpotOf(DataSet(), record.relative);
    struct stat info {};
    const int fd = OpenDataDescriptor(spot, O_CREAT, &info);
    int error = FileCalls::WriteAllAt(fd, record.bytes, record.length);
    *written = error == 0;
    if (error == 0 && FileCalls::FSync(fd) != 0)
        error = errno;
    if (FileCalls::Close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        throw DataFileError(DataFileError::Action::Write, spot.path, error);
    // A file begun with the record has its name last with it.
    if (record.length == 0)
        SyncDataFolder(spot.folder, ParentFolderOf(spot.path));
}

bool JournaledChange::PutBackBeforeTheRest(const JournalEntry& record) noexcept
{
    for (const JournalEntry& entry : entries_) {
        if (entry.relative != record.relative || entry.kind == Kind::Record)
            continue;
        try {
            RestoreOne(DataSet(), entry);
            return true;
        } catch (const DataFileError&) {
            return false;
        }
    }
    return false;
}

void JournaledChange::RemoveJournalQuietly()
{
    (void)FileCalls::UnlinkAt(DataSet().Root(), QFile::encodeName(kJournalName));
}

void JournaledChange::RemoveSecondNames()
{
    // The old files' second names serve no undo any more. One that cannot be
    // removed is a hidden leftover, removed at the next start; the action
    // stands either way.
    for (const JournalEntry& entry : entries_) {
        if (entry.kind != Kind::Linked)
            continue;
        const int folder = DataSet().FolderOf(entry.bytes);
        if (folder >= 0)
            (void)FileCalls::UnlinkAt(folder, OpenDataSet::NameOf(entry.bytes));
    }
}

bool JournaledChange::Undo() noexcept
{
    CloseAllSlots();
    if (!begun_ || finished_)
        return true;
    finished_ = true;
    try {
        RestoreAll(DataSet(), entries_);
        return true;
    } catch (const DataFileError&) {
        return false;
    }
}

namespace {

void RunAllOrNothing(JournaledChange& change,
                     const std::function<void(JournaledChange&)>& body)
{
    try {
        body(change);
        change.Commit();
    } catch (DataFileError& error) {
        if (!change.Undo())
            error.SetUndoPending();
        throw;
    }
}

} // namespace

void AllOrNothing(const QString& dataFolder, const std::function<void(JournaledChange&)>& body)
{
    JournaledChange change(dataFolder);
    RunAllOrNothing(change, body);
}

void AllOrNothing(OpenDataSet& tree, const std::function<void(JournaledChange&)>& body)
{
    JournaledChange change(tree);
    RunAllOrNothing(change, body);
}
