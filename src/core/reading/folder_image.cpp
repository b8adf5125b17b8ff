#include "core/reading/folder_image.h"

#include "core/disk/folder_listing.h"
#include "core/journal/journal_format.h"
#include "core/reading/history_files.h"
#include "core/values/data_path.h"

#include <QFile>

namespace {

void ReadEntries(const CommittedView& view, const QString& folder, bool* found,
                 std::vector<CheckedEntry>* entries)
{
    *found = view.Look(folder, 0).kind != ViewedEntry::Kind::Missing;
    if (!*found)
        return;
    for (const ViewedName& name : view.Names(folder)) {
        if (IsHiddenName(name.raw))
            continue;
        CheckedEntry checked{name.raw, ViewedEntry{name.kind, 0, {}}};
        // Only what the program lists can be reached by its name and read.
        if (const std::optional<QString> listed =
                ListedFileName(name.raw, name.kind == ViewedEntry::Kind::File))
            checked.entry = view.Look(folder + *listed, kWholeFile);
        if (checked.entry.kind != ViewedEntry::Kind::Missing)
            entries->push_back(std::move(checked));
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
        const QString name = leftover.endsWith(QLatin1Char('/')) ? leftover.chopped(1) : leftover;
        if (view.Look(name, 0).kind != ViewedEntry::Kind::Missing)
            image.leftovers.append(leftover);
    }
    if (image.clientsFolderFound
        && view.Look(kLegacyRecalculationMarker, 0).kind != ViewedEntry::Kind::Missing) {
        for (const ViewedName& name : view.Names(folders.clients))
            if (IsLegacyWaitingName(name.raw))
                image.leftovers.append(folders.clients + QFile::decodeName(name.raw));
    }
    for (const ViewedName& name : view.Names(QString()))
        if (IsDamagedJournalName(name.raw))
            image.damagedJournals.append(QFile::decodeName(name.raw));
    image.history = ViewHistory(view);
    return image;
}
