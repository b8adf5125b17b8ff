#include "core/actions/history.h"

#include "core/disk/data_file.h"
#include "core/disk/file_calls.h"
#include "core/disk/open_data_set.h"
#include "core/disk/private_folder.h"
#include "core/journal/journal.h"
#include "core/values/data_set_names.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Created or not, the history folder as the action may use it: beneath the
// open data folder, never a link, so that nothing is written outside the
// data folder.
void MakeHistoryFolder(OpenDataSet& tree)
{
    const QString folder = tree.DataFolder() + kHistoryFolder;
    const QByteArray name = QFile::encodeName(kHistoryFolder.chopped(1));
    if (tree.Folder(name) >= 0)
        return;
    if (errno == ENOTDIR) {
        // A link in the folder's place is not opened: it is told as a link.
        struct stat info {};
        const bool link = FileCalls::FStatAt(tree.Root(), name, &info) == 0 && S_ISLNK(info.st_mode);
        throw DataFileError(DataFileError::Action::Open, folder, link ? ELOOP : ENOTDIR);
    }
    if (errno != ENOENT)
        throw DataFileError(DataFileError::Action::Open, folder, errno);
    if (tree.Root() < 0)
        throw DataFileError(DataFileError::Action::Write, folder, tree.RootError());
    // Its name lasts before the journal can name a file in it.
    if (const int error = MakePrivateFolderAt(tree.Root(), name))
        throw DataFileError(DataFileError::Action::Write, folder, error);
}

} // namespace

void AppendHistory(JournaledChange& change, const QString& dataFolder, const QDateTime& moment,
                   const std::vector<HistoryLine>& lines)
{
    const QByteArray time = HistoryTime(moment).toLatin1();
    QByteArray records;
    for (const HistoryLine& line : lines)
        AppendHistoryRecord(records, time, line);
    AppendHistoryRecords(change, dataFolder, moment, records);
}

void AppendHistoryRecords(JournaledChange& change, const QString& dataFolder,
                          const QDateTime& moment, const QByteArray& records)
{
    if (records.isEmpty())
        return;
    const QString path = HistoryFileFor(dataFolder, moment);
    MakeHistoryFolder(change.DataSet());
    // A link is refused by the keeping itself (ELOOP).
    const JournaledChange::KeptHead kept = change.KeepHeadIfAny(path, true);
    if (kept.kind != DataEntry::Kind::File && kept.kind != DataEntry::Kind::Missing)
        throw DataFileError(DataFileError::Action::Open, path, EINVAL);
    const qint64 length = kept.length;
    QByteArray bytes;
    if (length == 0)
        bytes = kHistoryHeader;
    else if (kept.lastByte != '\n')
        bytes = "\r\n";
    bytes += records;
    change.SetCommitRecord(path, length, std::move(bytes));
}
