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

std::optional<QString> LosslessFileName(QByteArrayView raw)
{
    // An ASCII name decodes to the same characters and back.
    if (IsAscii(raw))
        return QString::fromLatin1(raw);
    QString name = QFile::decodeName(raw.toByteArray());
    if (QFile::encodeName(name) != raw)
        return std::nullopt;
    return name;
}

std::optional<QString> ListedFileName(QByteArrayView raw, bool regularFile)
{
    if (!regularFile || IsHiddenName(raw))
        return std::nullopt;
    return LosslessFileName(raw);
}

QStringList ListDataFiles(const QString& folder, UnreadableFolder unreadable)
{
    // Each name is decoded as it is read: no copy of the raw names is kept.
    QStringList names;
    const int error = FileCalls::VisitFolder(
        QFile::encodeName(folder), [&names](QByteArrayView raw, DataEntry::Kind kind) {
            if (std::optional<QString> name = ListedFileName(raw, kind == DataEntry::Kind::File))
                names.append(std::move(*name));
        });
    if (error != 0) {
        if (unreadable == UnreadableFolder::ListsNothing)
            return QStringList();
        throw DataFileError(DataFileError::Action::Read, folder, error);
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
