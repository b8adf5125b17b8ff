#include "core/folder_listing.h"

#include "core/data_file_error.h"
#include "core/file_calls.h"

#include <QFile>

#include <algorithm>
#include <sys/stat.h>

namespace {

// A name the file system holds as bytes that are not UTF-8 cannot be turned
// into a QString and back to the same bytes: opening it by its decoded name
// would reach another file, so such entries are not listed at all.
bool DecodesLosslessly(const QByteArray& bytes, const QString& decoded)
{
    return QFile::encodeName(decoded) == bytes;
}

} // namespace

bool FolderOrderLess(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

QStringList ReadDataFolder(const QString& folder)
{
    std::vector<FileCalls::FolderEntry> entries;
    if (const int error = FileCalls::ReadFolder(QFile::encodeName(folder), &entries))
        throw DataFileError(DataFileError::Action::Read, folder, error);
    QStringList names;
    for (const FileCalls::FolderEntry& entry : entries) {
        if (entry.name.startsWith('.') || !entry.regular)
            continue;
        const QString name = QFile::decodeName(entry.name);
        if (DecodesLosslessly(entry.name, name))
            names.append(name);
    }
    std::sort(names.begin(), names.end(), FolderOrderLess);
    return names;
}

QStringList ListDataFolder(const QString& folder)
{
    try {
        return ReadDataFolder(folder);
    } catch (const DataFileError&) {
        return QStringList();
    }
}

bool DataFileExists(const QString& folder, const QString& fileName)
{
    if (fileName.startsWith(QLatin1Char('.')))
        return false;
    struct stat info {};
    return FileCalls::LStat(QFile::encodeName(folder + fileName), &info) == 0
        && S_ISREG(info.st_mode);
}

QString FolderOf(const QString& path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}
