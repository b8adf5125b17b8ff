#pragma once
// All or nothing across files: a writing action that touches several data
// files (account files, Tot.dat, a rate file, the archive, the history's
// month file of core/actions/history.h) first writes, in a
// hidden journal in the data folder, the state each file had before, and
// flushes it; only then does it change the files. It removes the journal once
// every change is flushed. Whatever stops it half way (a failed call, the
// process killed, the power cut), the files go back to their old state from
// the journal: at once when the action fails, or at the next start when the
// program was stopped. So the files always end exactly as before the action
// or exactly as after it. The states an action passes through and the
// invariants that hold in each: core/actions/recovery.cpp.
//
// The journal (".journal", never listed) holds for each file its path within
// the data folder and either its whole old content, that it did not exist,
// (for an append) its old length and first eight bytes, or (for a file
// replaced whole by a rename) the second name under which the old file itself
// stands until the change is committed.
//
// Why each flush is there. An action flushes what the rules above need and
// nothing else, each thing once (a file's content with fdatasync, which
// writes its new length too, an append's or a new file's, as fdatasync(2)
// keeps what a later read needs, but not its times; a folder's names with
// fsync):
//
//   a. The journal's content, written under its own name, and then the data
//      folder, so that its name lasts: no data file changes before a journal
//      that can undo it is on disk, content and name. Two flushes, before the
//      first change. Name and content may reach the disk in either order
//      until then: a journal found cut short (core/journal/journal_format.h,
//      IsCutJournal) never began, and only goes.
//   b. Each file the action writes, once, by the routine that writes it, in
//      the state the action leaves it: a file written in place (a posting's
//      account file, Tot.dat, a rate) after its last write; a file that takes
//      a name whole (a new account or rate, an account emptied by Reset, an
//      archived copy where the file system keeps no second names) under its
//      hidden name, before the rename, so that no name lasts on a file whose
//      content did not. Recalculate's new account files, and the second names
//      that keep the old ones, are flushed together by one flush of the file
//      system (syncfs) before the journal that names them is written; a run
//      that replaces no account file has nothing there to flush. Removing a
//      file, or giving an old file a second name, writes no content.
//   c. Each folder in which the action made a name appear or go (a file made,
//      removed or renamed over, a name in the archive), once, at the commit,
//      before the commit point (d): a name change that had not reached the
//      disk when the commit did would be lost with nothing left to undo the
//      rest. A folder whose names stayed (a posting's, a rate
//      change's) is not flushed, nor a file a second time. The archive
//      folder and the history folder, when an action first makes them, are
//      made and their parents flushed before the journal is written
//      (core/disk/private_folder.h), so that the journal never names a file
//      in a folder that may not last; the month's first line then makes a
//      name in the history folder, flushed with the line (d).
//   d. The commit point, which an action is reported done only once it
//      lasts. An action that writes a history line makes that line its
//      commit record: the journal holds the bytes it will append, and they
//      are appended and flushed after every other change is on disk (with
//      the history folder, when the month's file is new). A journal found
//      with its record whole on disk is therefore finished (the second names
//      removed), never undone, and its own removal needs no flush: should it
//      not last, the journal comes back and is finished again. An action
//      without a history line (a Recalculate that replaced no account file)
//      commits by removing the journal and flushing the data folder; when
//      that flush fails, the journal is written again and the action undone
//      under it.
//   e. Putting back (an undo, or the next start) flushes each file it puts
//      back and every folder of the kept files before it removes the
//      journal, then the data folder.
//   f. Removing what an action leaves (second names, Recalculate's hidden
//      folder, the temporaries) is not flushed: a removal that does not last
//      brings back a hidden leftover that the next start removes again.
//
// So, with nothing going wrong and the month's history file begun: a posting
// flushes 5 times (a: 2; b: the account file, Tot.dat; d: the history); a
// rate change 4 (a: 2; b: the rate; d); Delete of a rate 4 (a: 2; c: the
// staff folder; d); Add of a client or a rate 5 (a: 2; b: the new file; c:
// its folder; d); Reset of a charged client 7 (a: 2; b: the emptied account,
// Tot.dat; c: the clients folder, the archive; d), Delete of one 6 (the same
// without the emptied account); Reset of an uncharged client 5 (nothing
// archived, the account written in place), Delete of one 5; Recalculate 6
// (a: 2; b: syncfs, Tot.dat; c: the clients folder; d), one more when it
// removes empty rate files (the staff folder); when it replaces no account
// file it writes no history line and flushes 4 (a: 2; b: Tot.dat; d: the
// data folder). A month's first line costs one more (the history folder, for
// the name made in it), and the very first line another (the data folder,
// for the history folder made); the first Reset or Delete that archives
// another (the clients folder, for the archive folder made).

#include "core/disk/data_entry.h"
#include "core/disk/data_file_error.h"
#include "core/disk/open_data_set.h"
#include "core/journal/journal_restore.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

struct JournalEntry; // one kept file, as the journal holds it (core/journal/journal_format.h)

// Every file a change keeps, writes, renames and removes is reached beneath
// one data set opened for the change (core/disk/open_data_set.h): the
// journal and the putting back too, so that a link that appears below the
// data set's three folders while the action runs is never followed.
class JournaledChange {
public:
    // `dataFolder` ends in '/'. When a journal is still there (an earlier
    // action whose undo could not be finished), its files are put back first.
    // With nothing pending this costs one failed open; the data set is opened
    // when the change first reaches a file. Throws DataFileError.
    explicit JournaledChange(QString dataFolder);
    // The same within a data set the caller opened and keeps.
    explicit JournaledChange(OpenDataSet& tree);
    ~JournaledChange(); // a change begun and neither committed nor undone is undone
    JournaledChange(const JournaledChange&) = delete;
    JournaledChange& operator=(const JournaledChange&) = delete;

    // The change's data set, and where it reaches `path` (a path within the
    // data folder) for the action's own writes: through the file itself when
    // the change holds it open (a file kept by its head, or whole to be
    // written in place; core/disk/spot.h), until the change ends. Throws DataFileError (Write)
    // when the file's folder cannot be reached without a link below the data
    // set's folders (ELOOP, ENOTDIR), is missing, or `path` lies outside the
    // data folder (EXDEV).
    OpenDataSet& DataSet();
    Spot SpotOf(const QString& path);

    // How the action writes a file it keeps whole. InPlace: an existing file
    // is only written through its name, never removed, made or renamed over,
    // so that its folder has no name to flush at the commit for it.
    enum class Written { AnyWay, InPlace };
    // Before Begin, each file the action will touch, in the state it has now:
    // its whole content, or that it does not exist. Returns that content
    // (nullopt: no file). A link is refused (ELOOP), as is anything that is
    // not a file. Throws DataFileError.
    std::optional<QByteArray> Keep(const QString& path, Written written = Written::AnyWay);
    // For a file the action only appends to and rewrites the first eight bytes
    // of: its length and those bytes. The file must exist. Returns its length,
    // and in `lastByte`, when given, its last byte (0 when it is empty).
    qint64 KeepHead(const QString& path, char* lastByte = nullptr);
    // The same for a file that may be missing or be something else, with one
    // open and one look whatever stands there: a file is kept by its length
    // and head, a missing one as absent, anything else (`kind` Folder or
    // Other) not at all. A link is refused (ELOOP).
    struct KeptHead {
        DataEntry::Kind kind = DataEntry::Kind::Missing;
        qint64 length = 0;
        char lastByte = 0; // read when asked for; 0 when the file is empty
    };
    KeptHead KeepHeadIfAny(const QString& path, bool withLastByte = false);
    // For an existing file the action replaces whole by renaming a flushed
    // file over it: the old file gets the second name `keptPath` (hidden, in
    // the data folder, on the same file system, free), which the undo renames
    // back and the commit removes; nothing is copied. Where the file system
    // keeps no second names, `content` (the file's whole content, as the
    // caller read it) goes into the journal instead. Throws DataFileError
    // (Write) naming `path`.
    void KeepLinked(const QString& path, const QString& keptPath, const QByteArray& content);
    // The same for a file the caller reaches itself, beneath the change's
    // data set: `file` and `kept` (whose path no message names) are where
    // the file and its second name stand, `relative` and `keptRelative` the
    // same as paths within the data folder. For an action that keeps many
    // files of one folder, none of whose paths is then worked out again.
    void KeepLinked(const Spot& file, QByteArray relative, const Spot& kept,
                    QByteArray keptRelative, const QByteArray& content);

    // Before Begin, the change's commit record: `bytes`, which the commit
    // appends to `path` at `at` once every other change is on disk. `path`
    // must be kept already (by KeepHead, or as absent). Once the record is
    // on disk whole, the change stands: a journal found with it is finished,
    // not undone. One record a change.
    void SetCommitRecord(const QString& path, qint64 at, QByteArray bytes);

    // Writes and flushes the journal. Nothing has changed before it returns.
    void Begin();
    // Flushes each folder in which a kept file's name appeared or went; then
    // writes and flushes the commit record, or without one removes the
    // journal and flushes that: from here on the action stands. Every file
    // written must be flushed already, by its writer (why: above). Throws
    // DataFileError (the caller then undoes).
    void Commit();
    // Puts every kept file back as it was, whatever state each is in, and
    // removes the journal. False when some file could not be put back: the
    // journal then stays, and the next start (or the next action) finishes.
    bool Undo() noexcept;

private:
    void Add(JournalEntry entry, quint64 identity, bool inPlace);
    void HoldOpen(const QByteArray& relative, int fd, qint64 length);
    Spot SpotAt(const QByteArray& relative); // SpotOf a path within the data folder
    // Keeps the head of the file open as `fd` (`length` long) and closes it.
    KeptHead KeepOpenHead(const QString& path, JournalEntry entry, int fd, qint64 length,
                          bool withLastByte);
    // Appends and flushes the record (and its folder, for a file it
    // begins); `written`: whether the record was written whole, flushed or
    // not. Throws DataFileError.
    void WriteCommitRecord(const JournalEntry& record, bool* written);
    // Puts back the file the record was appended to; false when it could not.
    bool PutBackBeforeTheRest(const JournalEntry& record) noexcept;
    void RemoveSecondNames();
    void RemoveJournalQuietly();

    QString dataFolder_;
    std::optional<OpenDataSet> own_; // opened by the change itself
    OpenDataSet* tree_ = nullptr;
    std::vector<JournalEntry> entries_;
    // For each entry, the file that had its name when it was kept (its
    // DataEntry::identity; 0: none, or not known), so that the commit can
    // tell a file written in place from one replaced by a rename.
    std::vector<quint64> identities_;
    std::vector<bool> inPlace_; // each entry's file kept as Written::InPlace
    // The kept files held open for the action's writes, by path within the
    // data folder.
    struct HeldFile {
        int fd = -1;
        qint64 length = 0;
    };
    std::map<QByteArray, HeldFile> open_;
    bool begun_ = false;
    bool finished_ = false; // committed or undone
};

// Runs one writing action all or nothing: `body` keeps its files, begins and
// writes them (or returns without beginning, to refuse); the change is then
// committed. On a DataFileError from the body or the commit, every file is put
// back and the error is thrown on, marked undoPending when not every file
// could be put back yet.
void AllOrNothing(const QString& dataFolder, const std::function<void(JournaledChange&)>& body);
// The same within a data set the caller opened and keeps.
void AllOrNothing(OpenDataSet& tree, const std::function<void(JournaledChange&)>& body);
