/*
 * Builds the DataFolderImage that CheckDataFolder judges, reading everything through a
 * CommittedView, so files that a standing journal keeps are seen as they were before the action.
 * It gathers the journal state, the whole of Tot.dat, each data folder's unhidden entries (with
 * whole content for the names the program lists), the leftovers that stand, the damaged journals
 * named in the data folder, and the history.
 */
#include "core/reading/folder_image.h"

#include "core/disk/folder_listing.h"
#include "core/journal/journal_format.h"
#include "core/reading/history_files.h"
#include "core/values/data_path.h"

#include <QFile>

namespace {

// Look with a count of 0 only tells whether something stands at the folder's path; when nothing
// does, `found` is false and the entries are left untouched.
void ReadEntries(const CommittedView& view, const QString& folder, bool* found,
                 std::vector<DataEntry>* entries)
{
    *found = view.Look(folder, 0).kind != DataEntry::Kind::Missing;
    if (!*found)
        return;
    for (DataEntry& name : view.Names(folder)) {
        // Hidden names are skipped here; the ones that matter are gathered as leftovers instead.
        if (IsHiddenName(name.name))
            continue;
        // Only what the program lists can be reached by its name and read.
        if (const std::optional<QString> listed =
                ListedFileName(name.name, name.kind == DataEntry::Kind::File)) {
            DataEntry read = view.Look(folder + *listed, kWholeFile);
            // The raw name from the listing is kept, since sorting and EntryFault work on these
            // bytes.
            read.name = std::move(name.name);
            name = std::move(read);
        }
        // An entry that is not listed keeps its kind from Names and has no content, so CheckFolder
        // can still report it. One that has gone by the time it is read is dropped.
        if (name.kind != DataEntry::Kind::Missing)
            entries->push_back(std::move(name));
    }
}

} // namespace

DataFolderImage ReadDataFolderImage(const CommittedView& view)
{
    DataFolderImage image;
    image.journal = view.Journal();
    image.total = view.Look(kTotalFileName, kWholeFile);
    const DataFolders folders = DataFoldersIn(QString());
    ReadEntries(view, folders.clients, &image.clientsFolderFound, &image.clients);
    ReadEntries(view, folders.staff, &image.staffFolderFound, &image.staff);
    // A folder's name is looked at without its '/', so that a link or a
    // file in its place is seen as what it is, not passed over.
    for (const QString& leftover : LeftoverNames()) {
        // A leftover folder such as "x/" is looked up as "x".
        const QString name = leftover.endsWith(QLatin1Char('/')) ? leftover.chopped(1) : leftover;
        if (view.Look(name, 0).kind != DataEntry::Kind::Missing)
            image.leftovers.append(leftover);
    }
    // Legacy waiting names in the clients folder count as leftovers only while the legacy marker
    // stands and the clients folder is there.
    if (image.clientsFolderFound
        && view.Look(kLegacyRecalculationMarker, 0).kind != DataEntry::Kind::Missing) {
        for (const DataEntry& name : view.Names(folders.clients))
            if (IsLegacyWaitingName(name.name))
                image.leftovers.append(folders.clients + QFile::decodeName(name.name));
    }
    for (const DataEntry& name : view.Names(QString()))
        if (IsDamagedJournalName(name.name))
            image.damagedJournals.append(QFile::decodeName(name.name));
    image.history = ViewHistory(view);
    return image;
}
