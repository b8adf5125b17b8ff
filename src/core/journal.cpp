#include "core/journal.h"

#include "core/data_file.h"
#include "core/file_calls.h"
#include "core/layouts.h"

#include <QFile>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QString kJournalName = QStringLiteral(".journal");
const QString kJournalTemporaryName = QStringLiteral(".journal.tmp");
const QString kDamagedJournalName = QStringLiteral(".journal.damaged");
const QByteArray kMagic = QByteArrayLiteral("fendrel journal 1\n");

enum class Kind : quint8 { Absent = 0, Whole = 1, Head = 2 };

void AppendNumber(QByteArray& out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.append(static_cast<char>(value & 0xFF));
        value >>= 8;
    }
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

// A path inside the data folder: relative, with no empty, "." or ".." part,
// so that a journal, whatever it holds, never reaches outside the folder.
bool IsInsideName(const QByteArray& relative)
{
    if (relative.isEmpty() || relative.startsWith('/') || relative.contains('\0'))
        return false;
    for (const QByteArray& part : relative.split('/')) {
        if (part.isEmpty() || part == "." || part == "..")
            return false;
    }
    return true;
}

} // namespace

struct JournaledChange::Entry {
    Kind kind = Kind::Absent;
    QByteArray relative; // file-system bytes of the path within the data folder
    QByteArray bytes;    // Whole: the content; Head: the first eight bytes
    qint64 length = 0;   // Head: the old length
};

namespace {

using Entry = JournaledChange::Entry;

QString PathOf(const QString& dataFolder, const Entry& entry)
{
    return dataFolder + QFile::decodeName(entry.relative);
}

QByteArray EncodeJournal(const std::vector<Entry>& entries)
{
    QByteArray out = kMagic;
    AppendNumber(out, entries.size(), 4);
    for (const Entry& entry : entries) {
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

std::optional<std::vector<Entry>> DecodeJournal(const QByteArray& bytes)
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
    std::vector<Entry> entries;
    for (quint64 i = 0; i < count; ++i) {
        Entry entry;
        quint64 kind = 0, nameSize = 0, length = 0, size = 0;
        if (!in.Number(&kind, 1) || kind > 2 || !in.Number(&nameSize, 4)
            || !in.Bytes(&entry.relative, nameSize) || !in.Number(&length, 8)
            || !in.Number(&size, 8) || !in.Bytes(&entry.bytes, size)
            || !IsInsideName(entry.relative))
            return std::nullopt;
        entry.kind = static_cast<Kind>(kind);
        entry.length = static_cast<qint64>(length);
        if (entry.kind == Kind::Head && (entry.bytes.size() > entry.length || entry.length < 0))
            return std::nullopt;
        entries.push_back(std::move(entry));
    }
    if (!in.AtEnd())
        return std::nullopt;
    return entries;
}

// Writes the bytes to a hidden file beside the journal, flushes it and gives
// it the journal's name, so that a journal is there whole or not at all.
void WriteJournalFile(const QString& dataFolder, const QByteArray& bytes)
{
    const QString journal = dataFolder + kJournalName;
    const QByteArray temporary = QFile::encodeName(dataFolder + kJournalTemporaryName);
    if (const int error = FileCalls::WriteFlushedFile(temporary, bytes, 0600))
        throw DataFileError(DataFileError::Action::Write, journal, error);
    if (FileCalls::Rename(temporary, QFile::encodeName(journal)) != 0) {
        const int error = errno;
        (void)FileCalls::Unlink(temporary);
        throw DataFileError(DataFileError::Action::Write, journal, error);
    }
    // Not known to last: nothing has changed yet, so the action stops here.
    SyncDataFolder(dataFolder);
}

// Puts one file back. Safe to repeat: a file already in its old state is
// left alone, so that a start-up stopped half way through this can run again.
void Restore(const QString& dataFolder, const Entry& entry)
{
    const QString path = PathOf(dataFolder, entry);
    const DataEntry now = LookAtDataFile(path);
    switch (entry.kind) {
    case Kind::Absent:
        if (now.kind != DataEntry::Kind::Missing)
            RemoveDataFile(path);
        return;
    case Kind::Whole:
        if (now.kind == DataEntry::Kind::File && now.length == entry.bytes.size()
            && ReadDataFile(path) == entry.bytes)
            return;
        // In place: no new disk space is needed to go back, even on a full disk.
        OverwriteDataFile(path, entry.bytes);
        return;
    case Kind::Head: {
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
        return;
    }
    }
}

QSet<QString> FoldersOf(const QString& dataFolder, const std::vector<Entry>& entries)
{
    QSet<QString> folders{dataFolder};
    for (const Entry& entry : entries)
        folders.insert(FolderOf(PathOf(dataFolder, entry)));
    return folders;
}

// Every file back, the folders flushed, then the journal removed. Throws
// DataFileError when a file cannot be put back; the journal then stays.
void RestoreAll(const QString& dataFolder, const std::vector<Entry>& entries)
{
    for (const Entry& entry : entries)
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

} // namespace

JournaledChange::JournaledChange(QString dataFolder) : dataFolder_(std::move(dataFolder))
{
    RecoverInterruptedChange(dataFolder_);
}

JournaledChange::~JournaledChange()
{
    if (begun_ && !finished_)
        (void)Undo();
}

QString JournaledChange::JournalPath() const
{
    return dataFolder_ + kJournalName;
}

std::optional<QByteArray> JournaledChange::Keep(const QString& path)
{
    Entry entry;
    entry.relative = QFile::encodeName(path.mid(dataFolder_.size()));
    if (!path.startsWith(dataFolder_) || !IsInsideName(entry.relative))
        throw DataFileError(DataFileError::Action::Write, path, EXDEV);
    std::optional<QByteArray> content = ReadDataFile(path);
    if (content) {
        entry.kind = Kind::Whole;
        entry.bytes = *content;
    }
    entries_.push_back(std::move(entry));
    return content;
}

qint64 JournaledChange::KeepHead(const QString& path)
{
    Entry entry;
    entry.kind = Kind::Head;
    entry.relative = QFile::encodeName(path.mid(dataFolder_.size()));
    if (!path.startsWith(dataFolder_) || !IsInsideName(entry.relative))
        throw DataFileError(DataFileError::Action::Write, path, EXDEV);
    const int fd = OpenDataDescriptor(path, 0);
    if (fd < 0)
        throw DataFileError(DataFileError::Action::Open, path, ENOENT);
    struct stat info {};
    int error = FileCalls::FStat(fd, &info) == 0 ? 0 : errno;
    if (error == 0) {
        entry.length = info.st_size;
        entry.bytes.resize(static_cast<qsizetype>(std::min<qint64>(kMoneyBytes, entry.length)));
        if (FileCalls::PRead(fd, entry.bytes.data(), static_cast<size_t>(entry.bytes.size()), 0)
            != entry.bytes.size())
            error = errno != 0 ? errno : EIO;
    }
    (void)FileCalls::Close(fd);
    if (error != 0)
        throw DataFileError(DataFileError::Action::Read, path, error);
    const qint64 length = entry.length;
    entries_.push_back(std::move(entry));
    return length;
}

void JournaledChange::Begin()
{
    // Begun before the journal is written: whatever part of it reached the
    // disk, an undo now puts back (and finds nothing to put back) and removes
    // it, so that no journal outlives the action unnoticed.
    begun_ = true;
    WriteJournalFile(dataFolder_, EncodeJournal(entries_));
}

void JournaledChange::Commit()
{
    if (!begun_ || finished_)
        return;
    // Every writer flushes what it wrote; this makes sure of it in one place,
    // before the journal goes, whatever wrote the files.
    for (const Entry& entry : entries_) {
        const QString path = PathOf(dataFolder_, entry);
        if (LookAtDataFile(path).kind != DataEntry::Kind::File)
            continue;
        const int fd = OpenDataDescriptor(path, 0);
        if (fd < 0)
            continue;
        const int error = FileCalls::FSync(fd) == 0 ? 0 : errno;
        (void)FileCalls::Close(fd);
        if (error != 0)
            throw DataFileError(DataFileError::Action::Write, path, error);
    }
    for (const QString& folder : FoldersOf(dataFolder_, entries_))
        SyncDataFolder(folder);
    RemoveDataFile(JournalPath());
    if (const int error = FileCalls::SyncFolder(dataFolder_)) {
        // The journal's removal may not last: it comes back so that the undo
        // that follows runs under it. When even that fails, the action stands
        // (every file is flushed in its new state) and is reported as done.
        try {
            WriteJournalFile(dataFolder_, EncodeJournal(entries_));
        } catch (const DataFileError&) {
            finished_ = true;
            return;
        }
        throw DataFileError(DataFileError::Action::Write, dataFolder_, error);
    }
    finished_ = true;
}

bool JournaledChange::Undo() noexcept
{
    CloseAllSlots();
    if (!begun_ || finished_)
        return true;
    finished_ = true;
    try {
        RestoreAll(dataFolder_, entries_);
        return true;
    } catch (const DataFileError&) {
        return false;
    }
}

void AllOrNothing(const QString& dataFolder, const std::function<void(JournaledChange&)>& body)
{
    JournaledChange change(dataFolder);
    try {
        body(change);
        change.Commit();
    } catch (DataFileError& error) {
        if (!change.Undo())
            error.SetUndoPending();
        throw;
    }
}

void RecoverInterruptedChange(const QString& dataFolder)
{
    const QString journal = dataFolder + kJournalName;
    const int fd = FileCalls::Open(QFile::encodeName(journal), O_RDONLY | O_NOFOLLOW);
    if (fd < 0) {
        // No data folder at all is start-up's to report, on Tot.dat.
        if (errno == ENOENT || errno == ENOTDIR)
            return;
        if (errno != ELOOP)
            throw DataFileError(DataFileError::Action::Open, journal, errno);
    }
    QByteArray bytes;
    int error = fd < 0 ? EBADMSG : FileCalls::ReadAllFrom(fd, 0, &bytes);
    if (fd >= 0)
        (void)FileCalls::Close(fd);
    if (error != 0 && error != EBADMSG)
        throw DataFileError(DataFileError::Action::Read, journal, error);

    const std::optional<std::vector<Entry>> entries =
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
