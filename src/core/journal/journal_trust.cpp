#include "core/journal/journal_trust.h"

#include "core/disk/data_file_error.h"
#include "core/disk/file_calls.h"
#include "core/values/data_path.h"
#include "core/values/history_line.h"
#include "core/values/layouts.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

using Kind = JournalEntry::Kind;

qint64 LargestJournalIn(OpenDataSet& tree)
{
    struct stat info {};
    qint64 total = FileCalls::FStatAt(tree.Root(), QFile::encodeName(kTotalFileName), &info) == 0
                        && S_ISREG(info.st_mode)
                    ? info.st_size
                    : 0;
    qint64 files = 1;
    const DataFolders folders = DataFoldersIn(QString());
    for (const QString& folder :
         {folders.clients, folders.staff, folders.clients + kArchiveFolderName,
          folders.clients + kRecalculationFolder}) {
        const int fd = tree.FolderOf(QFile::encodeName(folder) + "x");
        qint64 bytes = 0, count = 0;
        if (fd >= 0 && FileCalls::SizeOfFiles(fd, &bytes, &count) == 0) {
            total += bytes;
            files += count;
        }
    }
    constexpr qint64 kPerEntry = 1024;
    return total + files * kPerEntry + kLongestCommitRecord;
}

bool FitsTheFolder(OpenDataSet& tree, const std::vector<JournalEntry>& entries)
{
    // An action appends a line for each file it keeps, or an import one for
    // each charge, and a charge record to an account for each of its lines.
    const JournalEntry* record = CommitRecordOf(entries);
    const qint64 lines = record ? std::max<qint64>(1, record->bytes.count('\n')) : 1;
    const qint64 historyGrowth =
        kHistoryHeader.size()
        + std::max<qint64>(static_cast<qint64>(entries.size()), lines) * kLongestHistoryLine;
    const qint64 accountGrowth = lines * kRecordBytes;
    int histories = 0;
    for (const JournalEntry& entry : entries) {
        if (entry.kind == Kind::Record) {
            if (entry.bytes.size() > historyGrowth)
                return false;
            continue; // its file is kept by another entry, checked there
        }
        const bool history = NamesHistoryFile(entry.relative);
        if (history && ++histories > 1)
            return false;
        if (entry.kind != Kind::Head && !history)
            continue;
        if (entry.kind == Kind::Head && entry.bytes.size() != std::min<qint64>(kMoneyBytes, entry.length))
            return false;
        const int folder = tree.FolderOf(entry.relative);
        struct stat info {};
        // A file that cannot be reached is reported by the putting back.
        if (folder < 0 || FileCalls::FStatAt(folder, OpenDataSet::NameOf(entry.relative), &info) != 0
            || !S_ISREG(info.st_mode))
            continue;
        // A history file that did not exist is put back by its removal: no
        // more than the action could have written may go with it.
        const qint64 old = entry.kind == Kind::Head ? entry.length : 0;
        if (info.st_size < old || info.st_size - old > (history ? historyGrowth : accountGrowth))
            return false;
    }
    return true;
}

int OpenJournal(int folder, const QByteArray& name)
{
    return FileCalls::OpenAt(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
}

JournalVerdict JudgeJournal(OpenDataSet& tree, int fd)
{
    const QString journal = tree.DataFolder() + kJournalName;
    JournalVerdict verdict;
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return verdict;
        if (errno != ELOOP)
            throw DataFileError(DataFileError::Action::Open, journal, errno);
        verdict.state = JournalVerdict::State::Damaged;
        verdict.error = EBADMSG;
        return verdict;
    }
    // Anything but a regular file (a pipe, a folder, a device) is no journal
    // the program wrote, and none is larger than what an action could keep
    // of this data folder: such a journal is not read at all.
    QByteArray bytes;
    struct stat info {};
    const qint64 largest = LargestJournalIn(tree);
    int error = 0;
    if (FileCalls::FStat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        error = EBADMSG;
    else if (info.st_size > largest)
        error = EFBIG;
    else
        error = FileCalls::ReadFrom(fd, 0, largest, FileCalls::ReadTo::End, &bytes);
    (void)FileCalls::Close(fd);
    if (error != 0 && error != EBADMSG && error != EFBIG)
        throw DataFileError(DataFileError::Action::Read, journal, error);
    std::optional<std::vector<JournalEntry>> entries =
        error == 0 ? DecodeJournal(bytes) : std::nullopt;
    if (error == 0 && !entries && IsCutJournal(bytes)) {
        verdict.state = JournalVerdict::State::Cut;
        return verdict;
    }
    if (entries && !FitsTheFolder(tree, *entries))
        entries.reset();
    if (!entries) {
        verdict.state = JournalVerdict::State::Damaged;
        verdict.error = error == EFBIG ? EFBIG : EBADMSG;
        return verdict;
    }
    verdict.state = JournalVerdict::State::Pending;
    verdict.entries = std::move(*entries);
    return verdict;
}

bool CommitStands(OpenDataSet& tree, const std::vector<JournalEntry>& entries)
{
    const JournalEntry* record = CommitRecordOf(entries);
    if (record == nullptr)
        return false;
    const QString path = PathOf(tree.DataFolder(), record->relative);
    const int folder = tree.FolderOf(record->relative);
    if (folder < 0) {
        if (IsLasting(errno))
            return false;
        throw DataFileError(DataFileError::Action::Read, path, errno);
    }
    const int fd = OpenSpot(Spot{folder, OpenDataSet::NameOf(record->relative), path}, O_RDONLY);
    if (fd < 0) {
        if (IsLasting(errno))
            return false;
        throw DataFileError(DataFileError::Action::Read, path, errno);
    }
    struct stat info {};
    int error = FileCalls::FStat(fd, &info) != 0 ? errno : 0;
    bool stands = false;
    // Compared without adding: a journal may hold any length.
    if (error == 0 && info.st_size >= record->length
        && info.st_size - record->length == record->bytes.size()) {
        QByteArray now;
        error = FileCalls::ReadFrom(fd, record->length, record->bytes.size(),
                                    FileCalls::ReadTo::Count, &now);
        stands = error == 0 && now == record->bytes;
    }
    (void)FileCalls::Close(fd);
    if (error != 0)
        throw DataFileError(DataFileError::Action::Read, path, error);
    return stands;
}
