#pragma once
// Putting kept files back from a journal (core/journal/journal_format.h): at once
// when an action fails, or at the next start when the program was stopped.
// For the journal's own routines.

#include "core/disk/data_file_error.h"
#include "core/disk/open_data_set.h"
#include "core/journal/journal_format.h"

#include <QString>
#include <vector>

// A file that cannot be put back however often it is tried: a link, a
// folder or anything but a regular file in its place or on its way, a folder
// on its way missing. Unlike a failing disk (EIO, ENOSPC), which a later try
// may get past, this does not pass by itself.
class LastingRestoreFailure : public DataFileError {
public:
    explicit LastingRestoreFailure(const DataFileError& failure) : DataFileError(failure) {}
};

// Thrown when the journal left by a stopped action was set aside as
// ".journal.damaged", or the next free name of its series
// (DamagedJournalName; its message names it), because it is not one the
// program wrote whole, or a file it
// names cannot be put back for a reason that does not pass): no later try
// would do better, and everything else of the recovery is done, so a start
// goes on once the user has been told.
class JournalSetAside : public DataFileError {
public:
    explicit JournalSetAside(const DataFileError& failure) : DataFileError(failure) {}
};

// Every file back as the entries hold it, the folders flushed, then the
// journal removed. Safe to repeat from any point: a file already back is left
// alone. Throws DataFileError when a file cannot be put back; the journal
// then stays. When every failure is lasting, every other file is put back
// and flushed first, and the first failure is thrown as a
// LastingRestoreFailure.
void RestoreAll(OpenDataSet& tree, const std::vector<JournalEntry>& entries);
// One file back as `entry` holds it, the journal left as it is.
// Throws DataFileError.
void RestoreOne(OpenDataSet& tree, const JournalEntry& entry);

// Puts back the files of a journal left in `tree`'s data folder (by a
// program that was stopped, or by an undo that could not finish) and removes
// it, everything reached beneath the open data set. With no journal this
// costs one failed open. A journal whose commit record
// stands whole on disk (core/journal/journal.h) belongs to a change that committed:
// it is finished instead (the old files' second names and the journal
// removed), nothing put back. A journal that is damaged (not
// written by a whole Begin), in whatever shape, is set aside under the next
// free name of ".journal.damaged"'s series and reported,
// and so is one with a file that cannot be put back for a lasting reason
// (the message names the file; every other file is back), so that no
// journal keeps the program from starting time after time. Throws
// DataFileError, marked undoPending when files could not be put back for a
// reason that may pass (the journal then stays for the next try), or saying
// which journal to remove when one to set aside cannot be moved.
void ReplayPendingJournal(OpenDataSet& tree);
