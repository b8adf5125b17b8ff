#include "core/journal/journal_trust.h"

#include "core/disk/file_calls.h"
#include "core/values/data_path.h"
#include "core/values/history_line.h"
#include "core/values/layouts.h"

#include <QFile>

#include <algorithm>
#include <sys/stat.h>

using Kind = JournalEntry::Kind;

qint64 LargestJournalIn(DataTree& tree)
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
    constexpr qint64 kMargin = qint64(1) << 20;
    return total + files * kPerEntry + kMargin;
}

bool FitsTheFolder(DataTree& tree, const std::vector<JournalEntry>& entries)
{
    const qint64 historyGrowth =
        kHistoryHeader.size() + static_cast<qint64>(entries.size()) * kLongestHistoryLine;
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
        if (folder < 0 || FileCalls::FStatAt(folder, DataTree::NameOf(entry.relative), &info) != 0
            || !S_ISREG(info.st_mode))
            continue;
        // A history file that did not exist is put back by its removal: no
        // more than the action could have written may go with it.
        const qint64 old = entry.kind == Kind::Head ? entry.length : 0;
        if (info.st_size < old || info.st_size - old > (history ? historyGrowth : kRecordBytes))
            return false;
    }
    return true;
}
