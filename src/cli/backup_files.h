#pragma once
// What a backup holds: the data set's files as a reader sees them between
// two actions, each by its path within the data folder. Only the files the
// program keeps are held (Tot.dat, the listed files of the clients, staff
// and archive folders, the history's month files) with the folders they
// stand in; what a stopped action leaves (a journal, temporaries,
// Recalculate's folder) and anything the program would not list are not.

#include "core/reading/committed_view.h"
#include "core/reading/data_check.h"

#include <QByteArray>
#include <QString>
#include <vector>

struct BackupFile {
    QString path;     // within the data folder; a folder's ends in '/'
    QByteArray bytes; // a file's whole content
    bool IsFolder() const { return path.endsWith(QLatin1Char('/')); }
};

// The data set's files through `view`, folders before what they hold.
// Throws DataFileError.
std::vector<BackupFile> DataSetFiles(const CommittedView& view);

// Whether a backup may hold `path` (as BackupFile names it): one of the
// folders above, or a name the program lists directly within one of them.
// An absolute path, "..", an empty part or any other name is not.
bool IsBackupPath(const QString& path);

// What check reads of a data folder that holds exactly `files`.
DataFolderImage ImageOfFiles(const std::vector<BackupFile>& files);
