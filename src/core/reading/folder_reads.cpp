#include "core/reading/folder_reads.h"

#include "core/disk/data_file_error.h"
#include "core/disk/folder_listing.h"
#include "core/reading/committed_view.h"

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

// Refuses what stands at `path` unless it is a file or nothing.
void RefuseAllButFiles(const DataEntry& entry, const QString& path)
{
    int error = 0;
    switch (entry.kind) {
    case DataEntry::Kind::Missing:
    case DataEntry::Kind::File:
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
    RefuseAllButFiles(entry, path);
    return entry;
}

std::vector<DataEntry> ReadHeadsIn(const QString& folder, const QStringList& files)
{
    const Place place = PlaceOf(folder);
    std::vector<DataEntry> heads = ReadThroughView(place.dataFolder, [&](const CommittedView& view) {
        return view.Heads(place.relative, files);
    });
    for (qsizetype file = 0; file < files.size(); ++file)
        RefuseAllButFiles(heads[static_cast<size_t>(file)], folder + files.at(file));
    return heads;
}
