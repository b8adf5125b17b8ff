#include "core/disk/folder_listing.h"

#include "core/disk/data_file_error.h"
#include "core/disk/file_calls.h"
#include "core/values/ansi_text.h"

#include <QFile>

#include <algorithm>
#include <sys/stat.h>

namespace {

bool FullFolderOrderLess(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

} // namespace

bool FolderOrderLess(const QString& a, const QString& b)
{
    // Sorting a large folder spends most of its time here. Up to the first
    // character that is not ASCII, folding case is lowering A-Z, which is all
    // the full comparison does to those characters; from such a character on,
    // the full comparison decides.
    switch (AsciiFolderOrder(a.constData(), a.size(), b.constData(), b.size())) {
    case AsciiOrder::Less: return true;
    case AsciiOrder::Greater: return false;
    case AsciiOrder::Tie: return a < b;
    case AsciiOrder::NotAscii: break;
    }
    return FullFolderOrderLess(a, b);
}

bool IsHiddenName(QByteArrayView raw)
{
    return raw.startsWith('.');
}

std::optional<QString> LosslessFileName(const QByteArray& raw)
{
    // An ASCII name decodes to the same characters and back.
    if (IsAscii(raw))
        return QString::fromLatin1(raw);
    QString name = QFile::decodeName(raw);
    if (QFile::encodeName(name) != raw)
        return std::nullopt;
    return name;
}

std::optional<QString> ListedFileName(const QByteArray& raw, bool regularFile)
{
    if (!regularFile || IsHiddenName(raw))
        return std::nullopt;
    return LosslessFileName(raw);
}

QStringList ListDataFiles(const QString& folder, UnreadableFolder unreadable)
{
    std::vector<DataEntry> entries;
    if (const int error = FileCalls::ReadFolder(QFile::encodeName(folder), &entries)) {
        if (unreadable == UnreadableFolder::ListsNothing)
            return QStringList();
        throw DataFileError(DataFileError::Action::Read, folder, error);
    }
    QStringList names;
    names.reserve(static_cast<qsizetype>(entries.size()));
    for (const DataEntry& entry : entries) {
        if (std::optional<QString> name = ListedFileName(entry.name, entry.kind == DataEntry::Kind::File))
            names.append(std::move(*name));
    }
    std::sort(names.begin(), names.end(), FolderOrderLess);
    return names;
}

bool DataFileExists(const QString& folder, const QString& fileName)
{
    if (fileName.startsWith(QLatin1Char('.')))
        return false;
    struct stat info {};
    return FileCalls::LStat(QFile::encodeName(folder + fileName), &info) == 0
        && S_ISREG(info.st_mode);
}

QString ParentFolderOf(const QString& path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}
