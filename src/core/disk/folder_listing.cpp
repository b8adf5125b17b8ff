#include "core/disk/folder_listing.h"

#include "core/disk/data_file_error.h"
#include "core/disk/file_calls.h"
#include "core/values/ansi_text.h"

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

char16_t FoldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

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
    const qsizetype common = std::min(a.size(), b.size());
    const QChar* left = a.constData();
    const QChar* right = b.constData();
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t l = left[i].unicode();
        const char16_t r = right[i].unicode();
        if (l == r)
            continue;
        if (l >= 0x80 || r >= 0x80)
            return FullFolderOrderLess(a, b);
        const char16_t foldedLeft = FoldAscii(l);
        const char16_t foldedRight = FoldAscii(r);
        if (foldedLeft != foldedRight)
            return foldedLeft < foldedRight;
    }
    // Equal but for letter case as far as the shorter goes: the shorter
    // first, else exact order.
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

QStringList ReadDataFolder(const QString& folder)
{
    std::vector<FileCalls::FolderEntry> entries;
    if (const int error = FileCalls::ReadFolder(QFile::encodeName(folder), &entries))
        throw DataFileError(DataFileError::Action::Read, folder, error);
    QStringList names;
    names.reserve(static_cast<qsizetype>(entries.size()));
    for (const FileCalls::FolderEntry& entry : entries) {
        if (entry.name.startsWith('.') || !entry.regular)
            continue;
        // An ASCII name decodes to the same characters and back.
        if (IsAscii(entry.name)) {
            names.append(QString::fromLatin1(entry.name));
            continue;
        }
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
