#include "core/actions/history.h"

#include "core/disk/data_file.h"
#include "core/disk/file_calls.h"
#include "core/journal/journal.h"
#include "core/values/data_set_names.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Created or not, the history folder as the action may use it: never a
// link, so that nothing is written outside the data folder.
void MakeHistoryFolder(const QString& dataFolder)
{
    const QString folder = dataFolder + kHistoryFolder;
    const QByteArray name = QFile::encodeName(folder.chopped(1));
    struct stat info {};
    if (FileCalls::LStat(name, &info) == 0) {
        if (S_ISLNK(info.st_mode))
            throw DataFileError(DataFileError::Action::Open, folder, ELOOP);
        if (!S_ISDIR(info.st_mode))
            throw DataFileError(DataFileError::Action::Open, folder, ENOTDIR);
        return;
    }
    if (errno != ENOENT)
        throw DataFileError(DataFileError::Action::Open, folder, errno);
    if (FileCalls::MakeFolder(name, 0700) != 0)
        throw DataFileError(DataFileError::Action::Write, folder, errno);
    // Its name lasts before the journal can name a file in it.
    SyncDataFolder(dataFolder);
}

} // namespace

void AppendHistory(JournaledChange& change, const QString& dataFolder, const QDateTime& moment,
                   const std::vector<HistoryLine>& lines)
{
    if (lines.empty())
        return;
    const QString path = HistoryFileFor(dataFolder, moment);
    MakeHistoryFolder(dataFolder);
    qint64 length = 0;
    char last = '\n';
    switch (LookAtDataFile(path).kind) {
    case DataEntry::Kind::Missing:
        change.Keep(path);
        break;
    case DataEntry::Kind::File:
        length = change.KeepHead(path, &last);
        break;
    case DataEntry::Kind::Link:
        throw DataFileError(DataFileError::Action::Open, path, ELOOP);
    case DataEntry::Kind::Folder:
    case DataEntry::Kind::Other:
        throw DataFileError(DataFileError::Action::Open, path, EINVAL);
    }
    QByteArray bytes;
    if (length == 0)
        bytes = kHistoryHeader;
    else if (last != '\n')
        bytes = "\r\n";
    for (const HistoryLine& line : lines)
        bytes += HistoryRecord(moment, line);
    change.SetCommitRecord(path, length, std::move(bytes));
}
