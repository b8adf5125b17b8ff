#pragma once
// How far a journal found in the data folder is trusted: no further than an
// action could have written it, as the folder stands now. One rule for every
// part that meets a journal: start-up's putting back (and every action's,
// before it begins), `check`, its repair and every reader, so that a journal
// start-up sets aside is damaged to a reader too.

#include "core/disk/open_data_set.h"
#include "core/journal/journal_format.h"

#include <QtGlobal>
#include <vector>

// The largest journal an action could have written in this data folder: the
// old states it keeps are those of files it finds there (Tot.dat, the account
// and rate files, the archive's and recalculation's second names of old
// accounts), with room for each entry's name and a margin for the few
// bytes of files an action removes.
qint64 LargestJournalIn(OpenDataSet& tree);

// Whether each entry keeps what an action could have written, as the folder
// stands now, so that putting it back only ever cuts what the action
// appended: a posting appends one charge record to the account whose old
// length it keeps, an import at most one for each line of its commit record;
// an action appends to one month's history file at most a line for each
// file it keeps (Recalculate's, one for each account it replaced), or for
// each charge it imports, after the header when the file is new.
bool FitsTheFolder(OpenDataSet& tree, const std::vector<JournalEntry>& entries);

// What a journal in the data folder is.
struct JournalVerdict {
    // Cut: a journal whose writing was stopped before it was whole on disk
    // (IsCutJournal): its action never began, every file is as it was, and
    // the journal only goes.
    enum class State { None, Cut, Pending, Damaged };
    State state = State::None;
    // Damaged: EFBIG for one larger than any an action could have written
    // here (not read at all), EBADMSG for anything else the program did not
    // write whole or that keeps more than an action could have written.
    int error = 0;
    std::vector<JournalEntry> entries; // Pending: checked whole
};

// Opens the journal for JudgeJournal, without following a link and without
// blocking (a pipe in its place would hold the open, and every start, for
// ever): `name` within the open folder `folder`, or a path with AT_FDCWD.
// -1 with errno when it cannot be opened.
int OpenJournal(int folder, const QByteArray& name);

// Judges the journal of `tree`'s data folder as OpenJournal opened it
// (`journal`, closed here; -1 with errno: none, or none to open), so that
// finding none costs one failed open. Throws DataFileError (Open or Read,
// naming the journal) when it cannot be read for a reason that may pass.
JournalVerdict JudgeJournal(OpenDataSet& tree, int journal);

// Whether a pending journal's commit record (core/journal/journal.h) stands whole
// where the commit appends it: the file exactly that long, ending in the
// record. Every other change of the action was on disk before the record was
// written, so that the change stands. A file that cannot be read for a
// reason that may pass is reported (DataFileError), not taken for a record
// missing: putting back a change that stands would undo an action already
// reported done.
bool CommitStands(OpenDataSet& tree, const std::vector<JournalEntry>& entries);
