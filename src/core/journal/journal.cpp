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
#include <optional>
#include <vector>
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
bool NameChanged(OpenDataSet& tree, const JournalEntry& entry, quint64 identity, bool inPlace)
{
    if (inPlace && entry.kind == Kind::Whole)
        return false; // written through its name only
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

// The folder part of `relative` (a path within the data folder) without its
// closing '/'; empty for a name in the data folder itself.
QByteArrayView FolderPartOf(const QByteArray& relative)
{
    return QByteArrayView(relative).first(std::max<qsizetype>(0, relative.lastIndexOf('/')));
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
    // Every write through them was flushed by its writer, or is undone.
    for (const auto& [relative, held] : open_)
        (void)FileCalls::Close(held.fd);
}

OpenDataSet& JournaledChange::DataSet()
{
    if (!tree_)
        tree_ = &own_.emplace(dataFolder_, OpenDataSet::MayBeMissing{});
    return *tree_;
}

Spot JournaledChange::SpotOf(const QString& path)
{
    return SpotAt(EntryFor(dataFolder_, path).relative);
}

Spot JournaledChange::SpotAt(const QByteArray& relative)
{
    Spot spot = ::SpotOf(DataSet(), relative);
    if (const auto held = open_.find(relative); held != open_.end()) {
        spot.open = held->second.fd;
        spot.length = held->second.length;
    }
    return spot;
}

void JournaledChange::HoldOpen(const QByteArray& relative, int fd, qint64 length)
{
    // Kept twice, the file is held by its first keeping.
    if (!open_.emplace(relative, HeldFile{fd, length}).second)
        (void)FileCalls::Close(fd);
}

std::optional<QByteArray> JournaledChange::Keep(const QString& path, Written written)
{
    JournalEntry entry = EntryFor(dataFolder_, path);
    quint64 identity = 0;
    int fd = -1;
    std::optional<QByteArray> content =
        ReadDataFile(::SpotOf(DataSet(), entry.relative), &identity, &fd);
    if (fd >= 0 && written == Written::InPlace)
        HoldOpen(entry.relative, fd, content->size());
    else if (fd >= 0)
        (void)FileCalls::Close(fd);
    if (content) {
        entry.kind = Kind::Whole;
        entry.bytes = *content;
    }
    Add(std::move(entry), identity, written == Written::InPlace);
    return content;
}

qint64 JournaledChange::KeepHead(const QString& path, char* lastByte)
{
    JournalEntry entry = EntryFor(dataFolder_, path);
    struct stat info {};
    const int fd = OpenDataDescriptor(::SpotOf(DataSet(), entry.relative), 0, &info);
    if (fd < 0)
        throw DataFileError(DataFileError::Action::Open, path, ENOENT);
    const KeptHead kept = KeepOpenHead(path, std::move(entry), fd, info.st_size, lastByte != nullptr);
    if (lastByte != nullptr)
        *lastByte = kept.lastByte;
    return kept.length;
}

JournaledChange::KeptHead JournaledChange::KeepHeadIfAny(const QString& path, bool withLastByte)
{
    JournalEntry entry = EntryFor(dataFolder_, path);
    // No folder, no file: kept as absent, as the putting back keeps it.
    if (DataSet().FolderOf(entry.relative) < 0 && errno == ENOENT) {
        Add(std::move(entry), 0, false);
        return KeptHead{};
    }
    struct stat info {};
    int fd = -1;
    try {
        fd = OpenDataDescriptor(::SpotOf(DataSet(), entry.relative), 0, &info);
    } catch (const DataFileError& failure) {
        // What the open tells of a folder, a pipe, a socket or a device.
        const int error = failure.errorNumber();
        if (error != EISDIR && error != EINVAL && error != ENXIO)
            throw;
        KeptHead other;
        other.kind = error == EISDIR ? DataEntry::Kind::Folder : DataEntry::Kind::Other;
        return other;
    }
    if (fd < 0) {
        Add(std::move(entry), 0, false);
        return KeptHead{};
    }
    return KeepOpenHead(path, std::move(entry), fd, info.st_size, withLastByte);
}

JournaledChange::KeptHead JournaledChange::KeepOpenHead(const QString& path, JournalEntry entry,
                                                        int fd, qint64 length, bool withLastByte)
{
    KeptHead kept;
    kept.kind = DataEntry::Kind::File;
    kept.length = length;
    entry.kind = Kind::Head;
    entry.length = length;
    entry.bytes.resize(static_cast<qsizetype>(std::min<qint64>(kMoneyBytes, length)));
    int error = 0;
    if (FileCalls::PRead(fd, entry.bytes.data(), static_cast<size_t>(entry.bytes.size()), 0)
        != entry.bytes.size())
        error = errno != 0 ? errno : EIO;
    // The last byte is among those read already when the file is that short.
    if (error == 0 && withLastByte && length > kMoneyBytes) {
        if (FileCalls::PRead(fd, &kept.lastByte, 1, length - 1) != 1)
            error = errno != 0 ? errno : EIO;
    } else if (error == 0 && withLastByte && length > 0) {
        kept.lastByte = entry.bytes.back();
    }
    if (error != 0) {
        (void)FileCalls::Close(fd);
        throw DataFileError(DataFileError::Action::Read, path, error);
    }
    HoldOpen(entry.relative, fd, length);
    Add(std::move(entry), 0, false);
    return kept;
}

void JournaledChange::Add(JournalEntry entry, quint64 identity, bool inPlace)
{
    entries_.push_back(std::move(entry));
    identities_.push_back(identity);
    inPlace_.push_back(inPlace);
}

void JournaledChange::KeepLinked(const QString& path, const QString& keptPath,
                                 const QByteArray& content)
{
    JournalEntry entry = EntryFor(dataFolder_, path);
    JournalEntry kept = EntryFor(dataFolder_, keptPath);
    const Spot from = ::SpotOf(DataSet(), entry.relative);
    const Spot to = ::SpotOf(DataSet(), kept.relative);
    KeepLinked(from, std::move(entry.relative), to, std::move(kept.relative), content);
}

void JournaledChange::KeepLinked(const Spot& file, QByteArray relative, const Spot& kept,
                                 QByteArray keptRelative, const QByteArray& content)
{
    JournalEntry entry;
    entry.relative = std::move(relative);
    if (FileCalls::LinkAt(file.folder, file.name, kept.folder, kept.name) == 0) {
        entry.kind = Kind::Linked;
        entry.bytes = std::move(keptRelative);
    } else if (FileCalls::KeepsNoSecondNames(errno)) {
        entry.kind = Kind::Whole;
        entry.bytes = content;
    } else {
        throw DataFileError(DataFileError::Action::Write, file.path, errno);
    }
    Add(std::move(entry), 0, false);
}

void JournaledChange::SetCommitRecord(const QString& path, qint64 at, QByteArray bytes)
{
    JournalEntry entry = EntryFor(dataFolder_, path);
    entry.kind = Kind::Record;
    entry.length = at;
    entry.bytes = std::move(bytes);
    Add(std::move(entry), 0, false);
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
    // Most entries share their folder with the one before (Recalculate's
    // accounts): a folder is taken again only where it changes, and the few
    // that remain are sorted once.
    std::vector<QByteArrayView> folders;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (NameChanged(tree, entries_[i], identities_[i], inPlace_[i])) {
            const QByteArrayView folder = FolderPartOf(entries_[i].relative);
            if (folders.empty() || folders.back() != folder)
                folders.push_back(folder);
        }
    }
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const QByteArrayView view : folders) {
        const QByteArray folder = view.toByteArray();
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
    const Spot spot = SpotAt(record.relative);
    struct stat info {};
    const int fd = spot.open >= 0 ? spot.open : OpenDataDescriptor(spot, O_CREAT, &info);
    int error = FileCalls::WriteAllAt(fd, record.bytes, record.length);
    *written = error == 0;
    if (error == 0 && FileCalls::FDataSync(fd) != 0)
        error = errno;
    if (fd != spot.open && FileCalls::Close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        throw DataFileError(DataFileError::Action::Write, spot.path, error);
    // A file begun with the record has its name last with it.
    if (record.length == 0)
        SyncDataFolder(spot.folder, ParentFolderOf(spot.path));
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
    // The second names of one run stand in one folder: it is looked up
    // again only where it changes.
    std::optional<QByteArrayView> lastFolder;
    int folder = -1;
    for (const JournalEntry& entry : entries_) {
        if (entry.kind != Kind::Linked)
            continue;
        const QByteArrayView part = FolderPartOf(entry.bytes);
        if (lastFolder != part) {
            folder = DataSet().FolderOf(entry.bytes);
            lastFolder = part;
        }
        if (folder < 0)
            continue;
        // The name is the end of the path, which ends the path's own bytes
        // with their terminating zero: no copy of it is needed.
        const qsizetype at = entry.bytes.lastIndexOf('/') + 1;
        (void)FileCalls::UnlinkAt(folder, QByteArray::fromRawData(entry.bytes.constData() + at,
                                                                  entry.bytes.size() - at));
    }
}
