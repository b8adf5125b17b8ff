#pragma once
// All or nothing across files: a writing action that touches several data
// files (an account file, Tot.dat, a rate file, the archive) first writes, in
// a hidden journal in the data folder, the state each file had before, and
// flushes it; only then does it change the files. It removes the journal once
// every change is flushed. Whatever stops it half way (a failed call, the
// process killed, the power cut), the files go back to their old state from
// the journal: at once when the action fails, or at the next start when the
// program was stopped. So the files always end exactly as before the action
// or exactly as after it.
//
// The journal (".journal", never listed) holds for each file its path within
// the data folder and either its whole old content, that it did not exist, or
// (for an append) its old length and first eight bytes.

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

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

    // Writes and flushes the journal. Nothing has changed before it returns.
    void Begin();
    // Flushes every kept file and folder, then removes the journal and
    // flushes that: from here on the action stands. Throws DataFileError
    // (the caller then undoes).
    void Commit();
    // Puts every kept file back as it was, whatever state each is in, and
    // removes the journal. False when some file could not be put back: the
    // journal then stays, and the next start (or the next action) finishes.
    bool Undo() noexcept;

    struct Entry; // one kept file, as the journal holds it

private:
    QString JournalPath() const;

    QString dataFolder_;
    std::vector<Entry> entries_;
    bool begun_ = false;
    bool finished_ = false; // committed or undone
};

// Runs one writing action all or nothing: `body` keeps its files, begins and
// writes them (or returns without beginning, to refuse); the change is then
// committed. On a DataFileError from the body or the commit, every file is put
// back and the error is thrown on, marked undoPending when not every file
// could be put back yet.
void AllOrNothing(const QString& dataFolder, const std::function<void(JournaledChange&)>& body);

// For start-up, before any data file is read: puts back the files of an action
// that was stopped half way, then removes its journal. With no journal this
// costs one failed open. A journal that is damaged (not written by a whole
// Begin) is set aside as ".journal.damaged" and reported. Throws DataFileError.
void RecoverInterruptedChange(const QString& dataFolder);
