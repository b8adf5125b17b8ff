#pragma once
// How far a journal found in the data folder is trusted: no further than an
// action could have written it, as the folder stands now. For the journal's
// own routines.

#include "core/disk/data_tree.h"
#include "core/journal/journal_format.h"

#include <QtGlobal>
#include <vector>

// The largest journal an action could have written in this data folder: the
// old states it keeps are those of files it finds there (Tot.dat, the account
// and rate files, the archive's and recalculation's second names of old
// accounts), with room for each entry's name and a margin for the few
// bytes of files an action removes.
qint64 LargestJournalIn(DataTree& tree);

// Whether each entry keeps what an action could have written, as the folder
// stands now, so that putting it back only ever cuts what the action
// appended: a posting appends one charge record to the account whose old
// length it keeps; an action appends to one month's history file at most a
// line for each file it keeps (Recalculate's, one for each account it
// replaced), after the header when the file is new.
bool FitsTheFolder(DataTree& tree, const std::vector<JournalEntry>& entries);
