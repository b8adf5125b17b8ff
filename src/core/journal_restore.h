#pragma once
// Putting kept files back from a journal (core/journal_format.h): at once
// when an action fails, or at the next start when the program was stopped.
// For the journal's own routines.

#include "core/journal_format.h"

#include <QSet>
#include <QString>
#include <vector>

// The folders that hold the kept files, and the data folder.
QSet<QString> FoldersOf(const QString& dataFolder, const std::vector<JournalEntry>& entries);

// Every file back as the entries hold it, the folders flushed, then the
// journal removed. Safe to repeat from any point: a file already back is left
// alone. Throws DataFileError when a file cannot be put back; the journal
// then stays.
void RestoreAll(const QString& dataFolder, const std::vector<JournalEntry>& entries);

// Puts back the files of a journal left in the data folder (by a program
// that was stopped, or by an undo that could not finish) and removes it. With
// no journal this costs one failed open. A journal that is damaged (not
// written by a whole Begin) is set aside as ".journal.damaged" and reported.
// Throws DataFileError, marked undoPending when files could not be put back.
void ReplayPendingJournal(const QString& dataFolder);
