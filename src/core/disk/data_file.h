#pragma once
// The data-file layer: the error every part of it throws, the two slots, the
// folder listing, and the routines that read, make, rewrite and remove whole
// data files. Every system call it makes goes through core/disk/file_calls.h.
// A writing action reaches each file it writes as a Spot beneath the data
// set it opened (core/disk/open_data_set.h): every write, flush, rename and
// removal below is made on that open folder, so that nothing is reached
// through a link that appears there while the action runs.

#include "core/disk/data_entry.h"
#include "core/disk/data_file_error.h"
#include "core/disk/data_slot.h"
#include "core/disk/folder_listing.h"
#include "core/disk/spot.h"
#include "core/values/data_set_names.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// What stands at a spot or a path, seen without following a link (no bytes
// read). Throws DataFileError (Read) when it cannot be looked at.
DataEntry LookAtDataFile(const Spot& spot);
DataEntry LookAtDataFile(const QString& path);

// The whole content of a data file, opened like OpenDataFile (a read-only file
// is made writable; a refused access shows the lock message and ends the
// program) but never created: nullopt when it does not exist. Throws
// DataFileError, with ELOOP for a link and EFBIG for a file larger than
// kLargestDataFile. `identity`, when given, receives the file's
// DataEntry::identity (0 for no file).
std::optional<QByteArray> ReadDataFile(const Spot& spot, quint64* identity = nullptr);
// The same, the file left open for the caller's writes as `*open` (-1 when
// there is none), which the caller closes.
std::optional<QByteArray> ReadDataFile(const Spot& spot, quint64* identity, int* open);
std::optional<QByteArray> ReadDataFile(const QString& path, quint64* identity = nullptr);

// Makes a new data file holding `content` without ever replacing or writing
// through what already has the name: the content is written and flushed under
// a hidden name in the same folder, which then takes the name only if no
// entry of any kind has it. Never leaves a partial file under the name. The
// new name is not flushed: the caller flushes the folder (a journaled change
// does so at its commit). Throws DataFileError (Write): EEXIST when the name
// is taken, ELOOP when a link has it.
void CreateDataFile(const Spot& spot, const QByteArray& content);

// Writes `content` over an existing data file from its start, cuts the file
// to that length and flushes it (through `spot.open` when it is open: see
// core/disk/spot.h). Not in one step: for use within a journaled
// change (core/journal/journal.h), which puts the file back after a stop half way.
void OverwriteDataFile(const Spot& spot, const QByteArray& content);

// Bytes for a place in a file.
struct FilePiece {
    qint64 at = 0;
    QByteArray bytes;
};
// Writes each piece into the data file at `spot` where it belongs, in their
// order, then flushes the file: a posting's record before the header that
// counts it. Opened like OverwriteDataFile; for use within a journaled change
// as it is. Throws DataFileError (Write).
void WriteDataFileInPlace(const Spot& spot, const std::vector<FilePiece>& pieces);

// Removes a data file; nothing to do when it is gone already. The removal is
// not flushed (see CreateDataFile). Throws DataFileError (Delete). By its
// path: for the launcher's hand-off file, which no action keeps.
void RemoveDataFile(const Spot& spot);
void RemoveDataFile(const QString& path);

// Flushes the names of the open folder `folder` to the disk. Throws
// DataFileError (Write) naming `shown`.
void SyncDataFolder(int folder, const QString& shown);

// Writes `value` as the whole content (8 bytes) of the data file at `path`, so
// that the file holds either its old content or the new value at every moment,
// even if the program stops on the way: the value goes into a hidden file in
// the same folder, flushed, which then takes the old file's place. Creates the
// file when it is missing. A link in its place is refused (ELOOP). Throws
// DataFileError naming `path`; the old file is then untouched. The folder is
// flushed after, so that the new name lasts; a failure of that flush costs
// only that, and is not thrown. For start-up's Tot.dat, which no action holds
// open.
void ReplaceDataFile(const QString& path, Money value);
// The same for any content, at `spot`: the file holds either its old bytes
// or `content`. The folder is not flushed: the caller does that once it has
// changed every name it changes there (a journaled change at its commit).
void ReplaceDataFileContent(const Spot& spot, const QByteArray& content);
