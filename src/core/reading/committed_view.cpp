#include "core/reading/committed_view.h"

#include "core/disk/data_slot.h"
#include "core/disk/file_calls.h"
#include "core/disk/folder_listing.h"
#include "core/disk/open_data_set.h"
#include "core/journal/journal_format.h"
#include "core/journal/journal_trust.h"
#include "core/values/data_name.h"
#include "core/values/layouts.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

using Kind = DataEntry::Kind;

DataEntry EntryOfKind(Kind kind)
{
    DataEntry entry;
    entry.kind = kind;
    return entry;
}

// The first `count` bytes of an open file of `length` bytes (all of them
// for kWholeFile).
int ReadFirst(int fd, qint64 length, qint64 count, QByteArray* bytes)
{
    if (count >= 0)
        return FileCalls::ReadFrom(fd, 0, std::min(count, length), FileCalls::ReadTo::Count, bytes);
    if (length > kLargestDataFile)
        return EFBIG; // refused before any memory is set aside for it
    // Straight into place, as long as it was when looked at; then whatever
    // it has grown by since.
    bytes->reserve(static_cast<qsizetype>(length) + 1);
    return FileCalls::ReadFrom(fd, 0, kLargestDataFile, FileCalls::ReadTo::End, bytes);
}

// The parent of a path within the data folder, ending in '/' ("" at the top),
// and the last part.
QByteArray FolderPart(const QByteArray& relative)
{
    return relative.left(relative.lastIndexOf('/') + 1);
}

// What stands at `name` in `folder` when opening it failed with `error`:
// nothing, a link, or what may not be opened but may be looked at (a folder
// without the right to read it); nullopt when the failure is the answer.
std::optional<DataEntry> SeenUnopened(int folder, const QByteArray& name, int error)
{
    if (error == ENOENT || error == ENOTDIR)
        return DataEntry{};
    if (error == ELOOP)
        return EntryOfKind(Kind::Link);
    struct stat info {};
    if (FileCalls::FStatAt(folder, name, &info) == 0 && EntryKindOf(info) != Kind::File)
        return EntryOfKind(EntryKindOf(info));
    return std::nullopt;
}

} // namespace

CommittedView::CommittedView(QString dataFolder)
    : dataFolder_(std::move(dataFolder)),
      tree_(std::make_shared<OpenDataSet>(dataFolder_, OpenDataSet::MayBeMissing{}))
{
    // Judged as start-up judges it: a journal it would set aside is damaged
    // here too, and the files are seen as they are.
    int journal = -1;
    if (tree_->Root() < 0)
        errno = tree_->RootError();
    else
        journal = OpenJournal(tree_->Root(), QFile::encodeName(kJournalName));
    JournalVerdict verdict = JudgeJournal(*tree_, journal);
    // A cut journal's action never began: the files are as they are.
    if (verdict.state == JournalVerdict::State::None || verdict.state == JournalVerdict::State::Cut)
        return;
    if (verdict.state == JournalVerdict::State::Damaged) {
        journal_ = JournalState::Damaged;
        return;
    }
    journal_ = JournalState::Pending;
    // A change whose commit record stands whole committed: its files are
    // seen as they are, as the next start will leave them.
    if (CommitStands(*tree_, verdict.entries))
        return;
    for (JournalEntry& entry : verdict.entries) {
        Kept one;
        switch (entry.kind) {
        case JournalEntry::Kind::Absent: one.how = Kept::How::Absent; break;
        case JournalEntry::Kind::Whole: one.how = Kept::How::Whole; break;
        case JournalEntry::Kind::Head: one.how = Kept::How::Head; break;
        case JournalEntry::Kind::Linked: one.how = Kept::How::Linked; break;
        case JournalEntry::Kind::Record: continue; // its file is kept by another entry
        }
        one.bytes = std::move(entry.bytes);
        one.length = entry.length;
        // The first state kept of a file is its state before the action.
        if (!kept_.contains(entry.relative))
            kept_.insert(entry.relative, one);
    }
}

DataEntry CommittedView::LookOnDisk(const QString& relative, qint64 count) const
{
    const QByteArray name = QFile::encodeName(relative);
    const bool isFolder = name.endsWith('/');
    const int folder = isFolder ? tree_->Folder(name.chopped(1)) : tree_->FolderOf(name);
    if (folder >= 0 && isFolder)
        return EntryOfKind(Kind::Folder);
    if (folder < 0) {
        // A folder (on the way) that is missing, or that is reached only
        // through a link below the data set's own folders, holds nothing.
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)
            return DataEntry{};
        throw DataFileError(DataFileError::Action::Open, dataFolder_ + relative, errno);
    }
    return LookAt(folder, OpenDataSet::NameOf(name), dataFolder_ + relative, count);
}

DataEntry CommittedView::LookAt(int folder, const QByteArray& name, const QString& path, qint64 count)
{
    // Opened first and looked at after, one call fewer a file: without
    // blocking (a pipe or a device in a data file's place is never read) and
    // without following a link in the last part.
    const int fd = FileCalls::OpenAt(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    struct stat info {};
    if (fd < 0) {
        const int error = errno;
        if (const std::optional<DataEntry> seen = SeenUnopened(folder, name, error))
            return *seen;
        throw DataFileError(DataFileError::Action::Open, path, error);
    }
    DataEntry entry;
    int error = FileCalls::FStat(fd, &info) != 0 ? errno : 0;
    if (error == 0) {
        entry = EntryOf(info);
        if (entry.kind == Kind::File)
            error = ReadFirst(fd, entry.length, count, &entry.bytes);
    }
    (void)FileCalls::Close(fd);
    if (error != 0)
        throw DataFileError(DataFileError::Action::Read, path, error);
    return entry;
}

DataEntry CommittedView::Look(const QString& relative, qint64 count) const
{
    const auto found = kept_.constFind(QFile::encodeName(relative));
    if (found == kept_.constEnd())
        return LookOnDisk(relative, count);
    const Kept& kept = *found;
    switch (kept.how) {
    case Kept::How::Absent:
        return DataEntry{};
    case Kept::How::Whole: {
        DataEntry whole = EntryOfKind(Kind::File);
        whole.length = kept.bytes.size();
        whole.bytes = count < 0 ? kept.bytes : kept.bytes.left(count);
        return whole;
    }
    case Kept::How::Linked: {
        // Until the journal goes, the old file keeps its second name; without
        // it, the file is back in its place already.
        DataEntry old = LookOnDisk(QFile::decodeName(kept.bytes), count);
        return old.kind == Kind::Missing ? LookOnDisk(relative, count) : old;
    }
    case Kept::How::Head:
        break;
    }
    DataEntry now = LookOnDisk(relative, count < 0 ? kept.length : std::min(count, kept.length));
    if (now.kind != Kind::File)
        throw DataFileError(DataFileError::Action::Read, dataFolder_ + relative, ENOENT);
    now.length = kept.length;
    now.bytes.replace(0, std::min(now.bytes.size(), kept.bytes.size()),
                      kept.bytes.left(now.bytes.size()));
    return now;
}

DataEntry CommittedView::HeadAt(int folder, const QString& relativeFolder, QByteArrayView file) const
{
    // The name as the file system holds it, ended by a zero, made without
    // an allocation for the names the program makes.
    char bytes[kMaxFileNameBytes + 1];
    QByteArray name;
    if (file.size() <= kMaxFileNameBytes) {
        std::copy(file.begin(), file.end(), bytes);
        bytes[file.size()] = '\0';
        name = QByteArray::fromRawData(bytes, file.size());
    } else {
        name = file.toByteArray();
    }
    const auto path = [&] { return dataFolder_ + relativeFolder + QFile::decodeName(name); };
    const int fd = FileCalls::OpenAt(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (const std::optional<DataEntry> seen = SeenUnopened(folder, name, error))
            return *seen;
        throw DataFileError(DataFileError::Action::Open, path(), error);
    }
    DataEntry entry = EntryOfKind(Kind::File);
    entry.bytes = QByteArray(kMoneyBytes, Qt::Uninitialized);
    const int error = FileCalls::ReadFrom(fd, 0, kMoneyBytes, FileCalls::ReadTo::Count, &entry.bytes);
    if (error == 0) {
        (void)FileCalls::Close(fd);
        return entry;
    }
    // A folder or a pipe in the file's place since the folder was read does
    // not read: it is what it is now.
    struct stat info {};
    const bool other = FileCalls::FStat(fd, &info) == 0 && EntryKindOf(info) != Kind::File;
    (void)FileCalls::Close(fd);
    if (other)
        return EntryOfKind(EntryKindOf(info));
    throw DataFileError(DataFileError::Action::Read, path(), error);
}

void CommittedView::ForEachHead(const QString& relativeFolder, const ListedNames& files,
                                const std::function<void(qsizetype, const DataEntry&)>& take) const
{
    // Files the journal keeps in this folder are seen as they were.
    const QByteArray prefix = QFile::encodeName(relativeFolder);
    bool kept = false;
    for (auto key = kept_.keyBegin(); key != kept_.keyEnd() && !kept; ++key)
        kept = FolderPart(*key) == prefix;
    const int folder = tree_->Folder(prefix.chopped(prefix.endsWith('/') ? 1 : 0));
    for (qsizetype file = 0; file < files.size(); ++file) {
        const QByteArrayView name = files.Raw(file);
        // Without the folder, each file as Look sees it, which names the
        // fault if there is one.
        if (folder < 0 || (kept && kept_.contains(prefix + name.toByteArray())))
            take(file, Look(relativeFolder + files.Name(file), kMoneyBytes));
        else
            take(file, HeadAt(folder, relativeFolder, name));
    }
}

std::vector<DataEntry> CommittedView::FolderNames(const QString& relativeFolder) const
{
    const QString folder = dataFolder_ + relativeFolder;
    const QByteArray prefix = QFile::encodeName(relativeFolder);
    const int fd = tree_->Folder(prefix.chopped(prefix.endsWith('/') ? 1 : 0));
    std::vector<DataEntry> names;
    if (const int error = fd < 0 ? errno : FileCalls::ReadFolderAt(fd, &names))
        throw DataFileError(DataFileError::Action::Read, folder, error);
    // Gone since the folder was read.
    std::erase_if(names, [](const DataEntry& name) { return name.kind == Kind::Missing; });
    for (auto kept = kept_.constBegin(); kept != kept_.constEnd(); ++kept) {
        if (FolderPart(kept.key()) != prefix)
            continue;
        const QByteArray name = kept.key().mid(prefix.size());
        const auto at = std::find_if(names.begin(), names.end(),
                                     [&name](const DataEntry& entry) { return entry.name == name; });
        if (kept->how == Kept::How::Absent) {
            if (at != names.end())
                names.erase(at);
        } else if (at != names.end()) {
            at->kind = Kind::File;
        } else {
            DataEntry file = EntryOfKind(Kind::File);
            file.name = name;
            names.push_back(std::move(file));
        }
    }
    return names;
}

std::vector<DataEntry> CommittedView::Names(const QString& relativeFolder) const
{
    std::vector<DataEntry> names = FolderNames(relativeFolder);
    std::sort(names.begin(), names.end(),
              [](const DataEntry& a, const DataEntry& b) { return a.name < b.name; });
    return names;
}

QStringList CommittedView::DataFiles(const QString& relativeFolder) const
{
    const ListedNames names = ListedFiles(relativeFolder);
    QStringList files;
    files.reserve(names.size());
    for (qsizetype name = 0; name < names.size(); ++name)
        files.append(names.Name(name));
    return files;
}

ListedNames CommittedView::ListedFiles(const QString& relativeFolder) const
{
    const QByteArray prefix = QFile::encodeName(relativeFolder);
    // The names the journal keeps in this folder, by name, and whether the
    // folder holds each: those it keeps as absent are not listed, the others
    // are listed as the files they were, whatever stands there now.
    struct KeptName {
        QByteArray name;
        bool absent;
        bool met = false;
    };
    std::vector<KeptName> keptNames;
    for (auto kept = kept_.constBegin(); kept != kept_.constEnd(); ++kept)
        if (FolderPart(kept.key()) == prefix)
            keptNames.push_back({kept.key().mid(prefix.size()), kept->how == Kept::How::Absent});
    std::sort(keptNames.begin(), keptNames.end(),
              [](const KeptName& a, const KeptName& b) { return a.name < b.name; });
    ListedNames names;
    const auto list = [&names](QByteArrayView raw) {
        if (!IsHiddenName(raw) && LosslessFileName(raw.toByteArray()))
            names.Add(raw);
    };
    const int fd = tree_->Folder(prefix.chopped(prefix.endsWith('/') ? 1 : 0));
    const int error = fd < 0 ? errno : FileCalls::VisitFolderAt(fd, [&](QByteArrayView name, Kind kind) {
        const auto at = std::lower_bound(keptNames.begin(), keptNames.end(), name,
                                         [](const KeptName& kept, QByteArrayView raw) { return kept.name < raw; });
        if (at != keptNames.end() && at->name == name) {
            at->met = true;
            if (!at->absent)
                list(name);
        } else if (kind == Kind::File) {
            list(name);
        }
    });
    if (error != 0)
        throw DataFileError(DataFileError::Action::Read, dataFolder_ + relativeFolder, error);
    for (const KeptName& kept : keptNames)
        if (!kept.met && !kept.absent)
            list(kept.name);
    names.Sort();
    return names;
}
