#include "core/journal/journal_format.h"

#include "core/disk/data_file.h"
#include "core/disk/file_calls.h"
#include "core/disk/open_data_set.h"
#include "core/values/data_path.h"
#include "core/values/history_line.h"

#include <QFile>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <utility>

namespace {

const QByteArray kMagic = QByteArrayLiteral("fendrel journal 1\n");

void AppendNumber(QByteArray& out, quint64 value, int bytes)
{
    char little[sizeof value];
    qToLittleEndian(value, little);
    out.append(little, bytes);
}

// 64-bit FNV-1a: tells a journal written whole from one damaged afterwards.
quint64 Checksum(const QByteArray& bytes)
{
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ULL;
    }
    return hash;
}

class Reader {
public:
    explicit Reader(const QByteArray& bytes) : bytes_(bytes) {}
    bool Number(quint64* value, int bytes)
    {
        if (bytes_.size() - at_ < bytes)
            return false;
        *value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            *value = (*value << 8) | static_cast<unsigned char>(bytes_[at_ + i]);
        at_ += bytes;
        return true;
    }
    bool Bytes(QByteArray* value, quint64 count)
    {
        if (static_cast<quint64>(bytes_.size() - at_) < count)
            return false;
        *value = bytes_.mid(at_, static_cast<qsizetype>(count));
        at_ += static_cast<qsizetype>(count);
        return true;
    }
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    const QByteArray& bytes_;
    qsizetype at_ = 0;
};

// The files a writing action keeps, by where they stand in the data folder.
enum class Place { None, Total, Account, Rate, Archived, KeptByRecalculation, History };

// A name an action may give a file in one of its folders: not hidden, no
// folder part.
bool IsPlainName(const QByteArray& name)
{
    return !name.isEmpty() && !name.startsWith('.') && !name.contains('/') && !name.contains('\0');
}

Place PlaceOf(const QByteArray& relative)
{
    const DataFolders folders = DataFoldersIn(QString());
    if (relative == QFile::encodeName(folders.TotalFile()))
        return Place::Total;
    if (NamesHistoryFile(relative))
        return Place::History;
    const QByteArray clients = QFile::encodeName(folders.clients);
    // The archive's folder (core/actions/archive.cpp) and recalculation's first:
    // both lie within the clients folder.
    const std::pair<QByteArray, Place> folderPlaces[] = {
        {clients + QFile::encodeName(kArchiveFolderName), Place::Archived},
        {clients + QFile::encodeName(kRecalculationFolder), Place::KeptByRecalculation},
        {clients, Place::Account},
        {QFile::encodeName(folders.staff), Place::Rate},
    };
    for (const auto& [folder, place] : folderPlaces) {
        if (relative.startsWith(folder))
            return IsPlainName(relative.mid(folder.size())) ? place : Place::None;
    }
    return Place::None;
}

// Whether an action could have kept this file in this way: Tot.dat and rate
// files whole or absent, an account file in any way (its old self kept by
// Recalculate in recalculation's folder), a name in the archive only as one
// that was free, a month's history file by its old length or as absent.
// Nothing else is ever put back.
bool IsSound(const JournalEntry& entry)
{
    using Kind = JournalEntry::Kind;
    const Place place = PlaceOf(entry.relative);
    switch (entry.kind) {
    case Kind::Absent:
        return place != Place::None && place != Place::KeptByRecalculation;
    case Kind::Whole:
        return place == Place::Total || place == Place::Account || place == Place::Rate;
    case Kind::Head:
        return (place == Place::Account || place == Place::History) && entry.length >= 0
            && entry.bytes.size() <= entry.length;
    case Kind::Linked:
        return place == Place::Account && PlaceOf(entry.bytes) == Place::KeptByRecalculation;
    case Kind::Record:
        return place == Place::History && entry.length >= 0 && !entry.bytes.isEmpty();
    }
    return false;
}

// A commit record is one the change could have written: the only one, for a
// history file the journal keeps (by its old length, or as absent) at the
// length where the record begins.
bool RecordFits(const std::vector<JournalEntry>& entries)
{
    using Kind = JournalEntry::Kind;
    const JournalEntry* record = nullptr;
    for (const JournalEntry& entry : entries) {
        if (entry.kind != Kind::Record)
            continue;
        if (record != nullptr)
            return false;
        record = &entry;
    }
    if (record == nullptr)
        return true;
    for (const JournalEntry& entry : entries) {
        if (entry.relative != record->relative || entry.kind == Kind::Record)
            continue;
        const qint64 old = entry.kind == Kind::Head ? entry.length : 0;
        return (entry.kind == Kind::Head || entry.kind == Kind::Absent) && record->length == old;
    }
    return false;
}

} // namespace

bool NamesHistoryFile(const QByteArray& relative)
{
    const QByteArray folder = QFile::encodeName(kHistoryFolder);
    return relative.startsWith(folder) && IsHistoryFileName(relative.mid(folder.size()));
}

QByteArray EncodeJournal(const std::vector<JournalEntry>& entries)
{
    // Set aside at once: a recalculation keeps tens of thousands of files.
    qsizetype size = kMagic.size() + 4 + 8;
    for (const JournalEntry& entry : entries)
        size += 1 + 4 + entry.relative.size() + 8 + 8 + entry.bytes.size();
    QByteArray out;
    out.reserve(size);
    out += kMagic;
    AppendNumber(out, entries.size(), 4);
    for (const JournalEntry& entry : entries) {
        AppendNumber(out, static_cast<quint8>(entry.kind), 1);
        AppendNumber(out, static_cast<quint64>(entry.relative.size()), 4);
        out += entry.relative;
        AppendNumber(out, static_cast<quint64>(entry.length), 8);
        AppendNumber(out, static_cast<quint64>(entry.bytes.size()), 8);
        out += entry.bytes;
    }
    AppendNumber(out, Checksum(out), 8);
    return out;
}

std::optional<std::vector<JournalEntry>> DecodeJournal(const QByteArray& bytes)
{
    if (bytes.size() < kMagic.size() + 12 || !bytes.startsWith(kMagic))
        return std::nullopt;
    const QByteArray body = bytes.left(bytes.size() - 8);
    quint64 stored = 0;
    const QByteArray tailBytes = bytes.right(8);
    Reader tail(tailBytes);
    if (!tail.Number(&stored, 8) || stored != Checksum(body))
        return std::nullopt;

    Reader in(body);
    QByteArray magic;
    quint64 count = 0;
    if (!in.Bytes(&magic, static_cast<quint64>(kMagic.size())) || !in.Number(&count, 4))
        return std::nullopt;
    std::vector<JournalEntry> entries;
    for (quint64 i = 0; i < count; ++i) {
        JournalEntry entry;
        quint64 kind = 0, nameSize = 0, length = 0, size = 0;
        if (!in.Number(&kind, 1) || kind > static_cast<quint64>(JournalEntry::Kind::Record)
            || !in.Number(&nameSize, 4) || !in.Bytes(&entry.relative, nameSize)
            || !in.Number(&length, 8) || !in.Number(&size, 8) || !in.Bytes(&entry.bytes, size))
            return std::nullopt;
        entry.kind = static_cast<JournalEntry::Kind>(kind);
        entry.length = static_cast<qint64>(length);
        if (!IsSound(entry))
            return std::nullopt;
        entries.push_back(std::move(entry));
    }
    if (!in.AtEnd() || !RecordFits(entries))
        return std::nullopt;
    return entries;
}

const JournalEntry* CommitRecordOf(const std::vector<JournalEntry>& entries)
{
    for (const JournalEntry& entry : entries) {
        if (entry.kind == JournalEntry::Kind::Record)
            return &entry;
    }
    return nullptr;
}

bool IsCutJournal(const QByteArray& bytes)
{
    if (bytes.size() < kMagic.size())
        return kMagic.startsWith(bytes);
    if (!bytes.startsWith(kMagic))
        return false;
    // Every field whole up to the first one the end cuts; a field that is
    // whole and wrong (an unknown kind, bytes past the checksum) is damage.
    Reader in(bytes);
    QByteArray skipped;
    quint64 count = 0;
    if (!in.Bytes(&skipped, static_cast<quint64>(kMagic.size())) || !in.Number(&count, 4))
        return true;
    for (quint64 i = 0; i < count; ++i) {
        quint64 kind = 0, nameSize = 0, length = 0, size = 0;
        if (!in.Number(&kind, 1))
            return true;
        if (kind > static_cast<quint64>(JournalEntry::Kind::Record))
            return false;
        if (!in.Number(&nameSize, 4) || !in.Bytes(&skipped, nameSize) || !in.Number(&length, 8)
            || !in.Number(&size, 8) || !in.Bytes(&skipped, size))
            return true;
    }
    quint64 checksum = 0;
    return !in.Number(&checksum, 8);
}

void WriteJournalFile(OpenDataSet& tree, const std::vector<JournalEntry>& entries)
{
    const QString journal = tree.DataFolder() + kJournalName;
    const QByteArray name = QFile::encodeName(kJournalName);
    if (tree.Root() < 0)
        throw DataFileError(DataFileError::Action::Write, journal, tree.RootError());
    // Under its own name at once: until its content is on disk whole, what a
    // stop leaves under the name is cut short (IsCutJournal) and judged never
    // begun, and nothing has changed before this returns.
    const int fd = FileCalls::OpenAt(tree.Root(), name,
                                     O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        throw DataFileError(DataFileError::Action::Write, journal, errno);
    int error = FileCalls::WriteAllAt(fd, EncodeJournal(entries), 0);
    if (error == 0 && FileCalls::FDataSync(fd) != 0)
        error = errno;
    if (FileCalls::Close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        (void)FileCalls::UnlinkAt(tree.Root(), name);
        throw DataFileError(DataFileError::Action::Write, journal, error);
    }
    // Not known to last: nothing has changed yet, so the action stops here.
    SyncDataFolder(tree.Root(), tree.DataFolder());
}
