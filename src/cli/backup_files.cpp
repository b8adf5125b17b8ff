/*
 * Lists the data set's files for a backup, decides which archive paths a backup may hold, and
 * turns a list of backup files back into the DataFolderImage the check reads. All three share one
 * layout: the total file at the top, the listed folders, and the history folder with its month
 * files. A folder is written as a path ending in '/'.
 */
#include "cli/backup_files.h"

#include "core/disk/folder_listing.h"
#include "core/reading/history_files.h"
#include "core/values/data_set_names.h"
#include "core/values/history_line.h"

#include <QFile>

namespace {

using Kind = DataEntry::Kind;

QString ArchiveFolder()
{
    return kClientsFolder + kArchiveFolderName;
}

// The folders whose listed files a backup holds, each after the one it stands in.
QStringList ListedFolders()
{
    // DataSetFiles walks the folders in this order and writes each folder's entry before its
    // files.
    return {kClientsFolder, ArchiveFolder(), kStaffFolder};
}

// The folder part of `path` ("" at the top, else ending in '/') and its last part.
std::pair<QString, QString> Split(const QString& path)
{
    // For example, "a/b/" gives ("a/", "b") and "x" gives ("", "x").
    const QString bare = path.endsWith(QLatin1Char('/')) ? path.chopped(1) : path;
    const qsizetype cut = bare.lastIndexOf(QLatin1Char('/')) + 1;
    return {bare.left(cut), bare.mid(cut)};
}

} // namespace

std::vector<BackupFile> DataSetFiles(const CommittedView& view)
{
    std::vector<BackupFile> files;
    // The total is taken only when it is a plain file; otherwise it is left out.
    const DataEntry total = view.Look(kTotalFileName, kWholeFile);
    if (total.kind == Kind::File)
        files.push_back({kTotalFileName, total.bytes});
    for (const QString& folder : ListedFolders()) {
        // Below the clients and staff folders (which may be links to
        // another disk) a link in a folder's place holds nothing.
        if (view.Look(folder, 0).kind != Kind::Folder)
            continue;
        files.push_back({folder, {}});
        for (const QString& name : view.DataFiles(folder)) {
            DataEntry entry = view.Look(folder + name, kWholeFile);
            // Entries of a listed folder that are not plain files are left out.
            if (entry.kind == Kind::File)
                files.push_back({folder + name, std::move(entry.bytes)});
        }
    }
    const ViewedHistory history = ViewHistory(view);
    if (history.folder == Kind::Folder) {
        files.push_back({kHistoryFolder, {}});
        for (const ViewedHistoryMonth& month : history.months)
            if (month.kind == Kind::File)
                files.push_back({month.file, month.bytes});
    }
    return files;
}

bool IsBackupPath(const QString& path)
{
    // The total file, the history folder and each listed folder are allowed exactly as named.
    if (path == kTotalFileName || path == kHistoryFolder || ListedFolders().contains(path))
        return true;
    const auto [folder, name] = Split(path);
    // Any other path ending in '/' is refused, so only those folders may appear as folder entries.
    if (path.endsWith(QLatin1Char('/')) || name.isEmpty())
        return false;
    const QByteArray raw = QFile::encodeName(name);
    if (folder == kHistoryFolder)
        return IsHistoryFileName(raw);
    // A listed folder's file is accepted only when ListedFileName, given its raw name, returns
    // that name unchanged.
    return ListedFolders().contains(folder) && ListedFileName(raw, true) == name;
}

// `entry` as the folder's listing names it.
static DataEntry Named(DataEntry entry, const QString& name)
{
    entry.name = QFile::encodeName(name);
    return entry;
}

DataFolderImage ImageOfFiles(const std::vector<BackupFile>& files)
{
    DataFolderImage image;
    // Both start as not found, and only a folder entry for that exact path marks them found.
    image.clientsFolderFound = false;
    image.staffFolderFound = false;
    image.total = DataEntry{};
    for (const BackupFile& file : files) {
        DataEntry entry;
        entry.kind = Kind::File;
        entry.length = file.bytes.size();
        entry.bytes = file.bytes;
        const auto [folder, name] = Split(file.path);
        if (file.IsFolder()) {
            // A folder entry only marks a folder as present; the history folder also sets the
            // image's folder kind.
            image.clientsFolderFound = image.clientsFolderFound || file.path == kClientsFolder;
            image.staffFolderFound = image.staffFolderFound || file.path == kStaffFolder;
            if (file.path == kHistoryFolder)
                image.history.folder = Kind::Folder;
        } else if (file.path == kTotalFileName)
            image.total = entry;
        else if (folder == kClientsFolder)
            image.clients.push_back(Named(entry, name));
        else if (folder == kStaffFolder)
            image.staff.push_back(Named(entry, name));
        else if (folder == kHistoryFolder)
            image.history.months.push_back({file.path, Kind::File, file.bytes});
    }
    return image;
}
