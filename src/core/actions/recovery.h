#pragma once
// Mending the data folder at start-up; the states an action passes through
// and their invariants are described in core/actions/recovery.cpp.

#include "core/journal/journal.h"

#include <QString>

// For start-up, before any data file is read, and before an action that must
// not meet the leftovers of another: puts back the files of an action that
// was stopped half way (or whose undo could not finish) and removes its
// journal; removes the hidden files that stopped actions leave; mends a
// recalculation stopped under the program's previous version. A damaged
// journal, or one with a file that cannot be put back for a lasting reason,
// is set aside as ".journal.damaged" (or the next free name of its series,
// never over an earlier one) and reported as JournalSetAside, once the rest
// is done. Throws DataFileError, saying which journal to remove when it
// cannot be set aside.
void RecoverInterruptedChange(const QString& dataFolder);
