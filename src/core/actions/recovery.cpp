// How the data set stays sound through failed calls, kills and power cuts,
// and the one routine that mends it at start-up: RecoverInterruptedChange.
//
// Every writing action (Add, Reset and Delete of a client; Add, Change and
// Delete of a rate; posting; Recalculate; the command line's restore and
// repair) is one journaled change
// (core/journal/journal.h). It passes through these states, in this order:
//
//   1. Nothing begun. The action reads its files and prepares what it can
//      without changing any data file's content or name: Recalculate's new
//      account files ("<n>.new" in its hidden folder, kRecalculationFolder)
//      and second names for the old ones ("<n>.old" there), then the journal.
//      Stopped here, every data file is as before; the next start removes
//      the hidden files, and a journal cut short.
//   2. Journal written. ".journal" in the data folder stands whole and on
//      disk, holding the old state of every file the action will touch.
//   3. Files changing. The action writes, renames and removes its files; a
//      file made or replaced whole is first written under a hidden name
//      (".creating.tmp", ".replacing.tmp") and then renamed. Stopped here,
//      the journal puts every file back: at once when a call failed
//      (JournaledChange::Undo), at the next start (or before the next
//      action) when the program was killed or the power went; the next
//      start removes the hidden files.
//   4. Committed. Every changed file, and every folder in which a name
//      appeared or went, is on disk; then the action's history line, its
//      commit record, is appended and on disk (or, for an action without
//      one, the journal is removed and its removal is on disk): the action
//      stands. A journal still there with its record whole is finished by
//      the next start, never undone. What the action leaves (the journal,
//      second names of old files, the run's hidden folder) is removed at
//      once, or at the next start when that fails.
//
// Invariants:
//
//   1. No data file's content or name changes before the journal that can
//      undo it is on disk, so that a stop in state 1 leaves the files as
//      before.
//   2. A journal is used only whole: checked by a checksum over all of it.
//      One cut short, the beginning of a journal and nothing else, is what a
//      stop while it was written leaves (invariant 1: nothing changed yet)
//      and is removed. Any other that fails the check is set aside as
//      ".journal.damaged" and reported, never used: states that cannot be
//      trusted are not put back.
//   3. Each entry of a journal puts its own file back from any state the
//      file can be in during state 3, and putting back is safe to repeat (a
//      file already back is left alone), so that a stop during recovery is
//      recovered by the next start.
//   4. An old file kept under a second name keeps that name for as long as
//      the journal stands: the undo renames it back, and only a commit or
//      the undo itself removes it. Under a journal, a missing second name
//      therefore means that the file is back already.
//   5. The commit record is written, and the journal goes, only once every
//      other changed file and every changed name is on disk, so that a
//      committed action is on disk whole and a record found whole tells a
//      committed action. Written whole, the record decides: a commit whose
//      flush of it fails cuts it off first, before anything else is put
//      back, or reports the action done when it cannot.
//   6. No action reads or writes while a journal stands: every action first
//      puts back a pending journal's files (JournaledChange's constructor),
//      and start-up does so before it reads Tot.dat.
//   7. Hidden leftovers are removed only when no journal stands (after the
//      replay), since a journal may still need the second names.
//   8. A journal is trusted no further than an action could have written it
//      (core/journal/journal_trust.h): no larger than the files it can name, each
//      entry for a file an action touches, kept the way that action keeps
//      it, put back beneath the data set's folders (core/disk/open_data_set.h)
//      without following any link below them. One
//      that fails this, or whose file cannot be put back for a reason that
//      will not pass, is set aside as ".journal.damaged" and reported (after
//      every other file is back), so that no journal stops every start.
//   9. A failure is shown if and only if the action was not applied: every
//      file was put back ("Nothing was changed.", or "No bill was
//      recalculated."), or putting back could not finish and the next start
//      finishes it (the message asks for a restart).
//
// Why each flush is there, and why there are no others: core/journal/journal.h.
// Start-up's own flushes: a Tot.dat rewritten whole has its folder flushed
// after its rename, and so has the mending below before it removes the
// marker that starts it.
//
// The program's previous version recalculated outside the journal: it set a
// marker in the data folder (kLegacyRecalculationMarker), wrote its new files
// as waiting files in the clients folder (IsLegacyWaitingName) and renamed
// them one by one. A start that finds
// that marker (an upgrade after a kill) removes those files, makes Tot.dat
// the sum of the headers as they stand and removes the marker: each account
// file then holds one whole version, and Tot.dat agrees with them.

#include "core/actions/recovery.h"

#include "core/actions/recalculation.h"
#include "core/disk/data_file.h"
#include "core/disk/file_calls.h"
#include "core/disk/open_data_set.h"
#include "core/journal/journal.h"
#include "core/journal/journal_restore.h"
#include "core/values/data_name.h"
#include "core/values/data_path.h"
#include "core/values/layouts.h"

#include <QFile>

#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace {

// Removes `relative` beneath the data set's folders. A folder on the way
// that is missing, is not a folder, or is reached only through a link below
// them holds nothing of the program's.
void RemoveLeftover(OpenDataSet& tree, const QByteArray& relative)
{
    const QString path = PathOf(tree.DataFolder(), relative);
    const int folder = tree.FolderOf(relative);
    if (folder < 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)
            return;
        throw DataFileError(DataFileError::Action::Delete, path, errno);
    }
    if (FileCalls::UnlinkAt(folder, OpenDataSet::NameOf(relative)) != 0 && errno != ENOENT)
        throw DataFileError(DataFileError::Action::Delete, path, errno);
}

// The previous version's waiting files of a recalculation, in the open
// clients folder `clients`.
void RemoveLegacyWaitingFiles(int clients, const QString& clientsFolder)
{
    std::vector<DataEntry> entries;
    if (const int error = clients < 0 ? errno : FileCalls::ReadFolderAt(clients, &entries))
        throw DataFileError(DataFileError::Action::Read, clientsFolder, error);
    for (const DataEntry& entry : entries) {
        if (IsLegacyWaitingName(entry.name) && FileCalls::UnlinkAt(clients, entry.name) != 0
            && errno != ENOENT)
            throw DataFileError(DataFileError::Action::Delete,
                                clientsFolder + QFile::decodeName(entry.name), errno);
    }
}

void MendLegacyRecalculation(OpenDataSet& tree)
{
    const DataFolders folders = DataFoldersIn(tree.DataFolder());
    const QString marker = folders.data + kLegacyRecalculationMarker;
    const Spot markerSpot{tree.Root(), QFile::encodeName(kLegacyRecalculationMarker), marker};
    struct stat info {};
    if (tree.Root() < 0 || FileCalls::FStatAt(tree.Root(), markerSpot.name, &info) != 0) {
        const int error = tree.Root() < 0 ? tree.RootError() : errno;
        // No data folder at all is start-up's to report, on Tot.dat.
        if (error == ENOENT || error == ENOTDIR)
            return;
        throw DataFileError(DataFileError::Action::Read, marker, error);
    }
    RemoveLegacyWaitingFiles(tree.Folder(QFile::encodeName(kClientsFolder.chopped(1))),
                             folders.clients);
    const std::optional<Money> total =
        SumOfHeaders(folders.clients, ListDataFiles(folders.clients, UnreadableFolder::Throws));
    // A sum beyond Money's range has no Tot.dat to give; the old one stays.
    if (total) {
        // Its new name on disk before the marker's removal is.
        ReplaceDataFileContent(SpotOf(tree, QFile::encodeName(kTotalFileName)),
                               EncodeMoney(*total));
        SyncDataFolder(tree.Root(), folders.data);
    }
    RemoveDataFile(markerSpot);
    SyncDataFolder(tree.Root(), folders.data);
}

} // namespace

void RecoverInterruptedChange(const QString& dataFolder)
{
    // One data set for all of it: the journal put back, the mending, the
    // leftovers.
    OpenDataSet tree(dataFolder, OpenDataSet::MayBeMissing{});
    // A journal set aside stops nothing else: it is reported once the rest
    // is done.
    std::optional<JournalSetAside> setAside;
    try {
        ReplayPendingJournal(tree);
    } catch (const JournalSetAside& failure) {
        setAside.emplace(failure);
    }
    MendLegacyRecalculation(tree);
    for (const QString& leftover : LeftoverNames()) {
        if (leftover == kClientsFolder + kRecalculationFolder)
            RemoveRecalculationLeftovers(tree);
        else if (leftover != kLegacyRecalculationMarker) // gone with the mending above
            RemoveLeftover(tree, QFile::encodeName(leftover));
    }
    if (setAside)
        throw *setAside;
}
