#pragma once
// All or nothing across files: a writing action that touches several data
// files (account files, Tot.dat, a rate file, the archive) first writes, in a
// hidden journal in the data folder, the state each file had before, and
// flushes it; only then does it change the files. It removes the journal once
// every change is flushed. Whatever stops it half way (a failed call, the
// process killed, the power cut), the files go back to their old state from
// the journal: at once when the action fails, or at the next start when the
// program was stopped. So the files always end exactly as before the action
// or exactly as after it. The order of the steps and why each flush is there:
// core/recovery.cpp.
//
// The journal (".journal", never listed) holds for each file its path within
// the data folder and either its whole old content, that it did not exist,
// (for an append) its old length and first eight bytes, or (for a file
// replaced whole by a rename) the second name under which the old file itself
// stands until the change is committed.

#include "core/data_file_error.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

struct JournalEntry; // one kept file, as the journal holds it (core/journal_format.h)

class JournaledChange {
public:
    // `dataFolder` ends in '/'. When a journal is still there (an earlier
    // action whose undo could not be finished), its files are put back first.
    // Throws DataFileError.
    explicit JournaledChange(QString dataFolder);
    ~JournaledChange(); // a change begun and neither committed nor undone is undone
    JournaledChange(const JournaledChange&) = delete;
    JournaledChange& operator=(const JournaledChange&) = delete;

    // Before Begin, each file the action will touch, in the state it has now:
    // its whole content, or that it does not exist. Returns that content
    // (nullopt: no file). A link is refused (ELOOP), as is anything that is
    // not a file. Throws DataFileError.
    std::optional<QByteArray> Keep(const QString& path);
    // For a file the action only appends to and rewrites the first eight bytes
    // of: its length and those bytes. The file must exist. Returns its length.
    qint64 KeepHead(const QString& path);
    // For an existing file the action replaces whole by renaming a flushed
    // file over it: the old file gets the second name `keptPath` (hidden, in
    // the data folder, on the same file system, free), which the undo renames
    // back and the commit removes; nothing is copied. Where the file system
    // keeps no second names, `content` (the file's whole content, as the
    // caller read it) goes into the journal instead. Throws DataFileError
    // (Write) naming `path`.
    void KeepLinked(const QString& path, const QString& keptPath, const QByteArray& content);

    // Writes and flushes the journal. Nothing has changed before it returns.
    void Begin();
    // Flushes every kept file and folder, then removes the journal and
    // flushes that: from here on the action stands. Throws DataFileError
    // (the caller then undoes). A file kept by KeepLinked is not flushed
    // here: what was renamed over it was flushed before the rename.
    void Commit();
    // Puts every kept file back as it was, whatever state each is in, and
    // removes the journal. False when some file could not be put back: the
    // journal then stays, and the next start (or the next action) finishes.
    bool Undo() noexcept;

private:
    QString dataFolder_;
    std::vector<JournalEntry> entries_;
    bool begun_ = false;
    bool finished_ = false; // committed or undone
};

// Runs one writing action all or nothing: `body` keeps its files, begins and
// writes them (or returns without beginning, to refuse); the change is then
// committed. On a DataFileError from the body or the commit, every file is put
// back and the error is thrown on, marked undoPending when not every file
// could be put back yet.
void AllOrNothing(const QString& dataFolder, const std::function<void(JournaledChange&)>& body);

// Thrown when the journal left by a stopped action was set aside as
// ".journal.damaged" (it is not one the program wrote whole, or a file it
// names cannot be put back for a reason that does not pass): no later try
// would do better, and everything else of the recovery is done, so a start
// goes on once the user has been told.
class JournalSetAside : public DataFileError {
public:
    explicit JournalSetAside(const DataFileError& failure) : DataFileError(failure) {}
};

// For start-up, before any data file is read, and before an action that must
// not meet the leftovers of another: puts back the files of an action that
// was stopped half way (or whose undo could not finish) and removes its
// journal; removes the hidden files that stopped actions leave; mends a
// recalculation stopped under the program's previous version. A damaged
// journal, or one with a file that cannot be put back for a lasting reason,
// is set aside as ".journal.damaged" and reported as JournalSetAside, once
// the rest is done. Throws DataFileError.
// Defined in core/recovery.cpp.
void RecoverInterruptedChange(const QString& dataFolder);
