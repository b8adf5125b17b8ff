#pragma once
// The billing program's reads of its clients and staff folders, through the
// view the command line reads through (core/reading/committed_view.h), so
// that one reader serves both programs. The program names what it reads by
// its full path: the clients or the staff folder (ending in '/'), each right
// beneath the data folder, or a data file in one of them. Reading makes
// nothing (a missing file reads as missing) and changes nothing but what
// every open of a data file changes: a read-only file is made writable.

#include "core/disk/data_entry.h"

#include <QString>
#include <QStringList>
#include <vector>

// The files of `folder` that the program lists, as CommittedView::DataFiles
// gives them; none when the folder cannot be read.
QStringList ListedFilesOf(const QString& folder);

// What stands at the data file `path`, a file with its first `count` bytes
// (kWholeFile: all of it). Anything else in a data file's place is refused as
// opening it for writing would refuse it: DataFileError (Open) with ELOOP for
// a link, EISDIR for a folder and EINVAL for anything else. A refused access
// shows the lock message and ends the program, as any open of a data file
// does; any other failure is thrown as DataFileError.
DataEntry ReadDataFileAt(const QString& path, qint64 count);

// ReadDataFileAt of each of `files` (names in `folder`, as ListedFilesOf
// gives them) with its first eight bytes, in one view, but for nothing at
// all, which comes back Missing.
std::vector<DataEntry> ReadHeadsIn(const QString& folder, const QStringList& files);
