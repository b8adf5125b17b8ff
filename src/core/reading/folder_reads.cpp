#include "core/reading/folder_reads.h"

#include "core/disk/data_file_error.h"
#include "core/disk/data_slot.h"
#include "core/disk/folder_listing.h"
#include "core/reading/committed_view.h"
#include "core/values/layouts.h"

#include <cerrno>

namespace {

// `path` as the view reaches it: the data folder above the folder it is
// in or is, and the path within.
struct Place {
    QString dataFolder;
    QString relative;
};

Place PlaceOf(const QString& path)
{
    const QString folder = ParentFolderOf(path);
    const QString dataFolder = ParentFolderOf(folder.chopped(1));
    return Place{dataFolder, path.mid(dataFolder.size())};
}

// Refuses what stands at `path` unless it is a file or nothing. A read-only
// file is made writable, as every open of a data file makes it.
void MeetAsAnOpenWould(const DataEntry& entry, const QString& path)
{
    int error = 0;
    switch (entry.kind) {
    case DataEntry::Kind::Missing:
        return;
    case DataEntry::Kind::File:
        if (!entry.writable)
            MakeDataFileWritable(path);
        return;
    case DataEntry::Kind::Link:
        error = ELOOP;
        break;
    case DataEntry::Kind::Folder:
        error = EISDIR;
        break;
    case DataEntry::Kind::Other:
        error = EINVAL;
        break;
    }
    throw DataFileError(DataFileError::Action::Open, path, error);
}

// `read` of a view of `dataFolder`, a refused access ending the program.
template <class Read>
auto ReadThroughView(const QString& dataFolder, Read&& read)
{
    try {
        return read(CommittedView(dataFolder));
    } catch (const DataFileError& failure) {
        if (IsAccessRefused(failure.errorNumber()))
            EndWithLockMessage();
        throw;
    }
}

} // namespace

QStringList ListedFilesOf(const QString& folder)
{
    const Place place = PlaceOf(folder);
    try {
        return CommittedView(place.dataFolder).DataFiles(place.relative);
    } catch (const DataFileError&) {
        return QStringList();
    }
}

DataEntry ReadDataFileAt(const QString& path, qint64 count)
{
    const Place place = PlaceOf(path);
    DataEntry entry = ReadThroughView(place.dataFolder, [&](const CommittedView& view) {
        return view.Look(place.relative, count);
    });
    MeetAsAnOpenWould(entry, path);
    return entry;
}

std::vector<DataEntry> ReadHeadsIn(const QString& folder, const QStringList& files)
{
    const Place place = PlaceOf(folder);
    return ReadThroughView(place.dataFolder, [&](const CommittedView& view) {
        // Each file looked at whole (kind, mode and first bytes), as an open
        // of it would find it.
        std::vector<DataEntry> heads;
        heads.reserve(static_cast<size_t>(files.size()));
        for (const QString& file : files) {
            heads.push_back(view.Look(place.relative + file, kMoneyBytes));
            MeetAsAnOpenWould(heads.back(), folder + file);
        }
        return heads;
    });
}
