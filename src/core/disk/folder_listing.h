#pragma once
// What a data folder holds, as every part of the program sees it.

#include "core/values/ansi_text.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

// Whether the file system's name `raw` is a hidden one: it starts with '.'.
bool IsHiddenName(QByteArrayView raw);

// The name the file system holds as `raw`, decoded, when it encodes back to
// the same bytes; nullopt for one that does not (bytes that are not UTF-8):
// opening such an entry by its decoded name would reach another file.
std::optional<QString> LosslessFileName(QByteArrayView raw);

// The name under which a folder's entry is listed: it is a regular file (not
// a link, a folder or a device), its name is not hidden and decodes
// losslessly; nullopt for any other entry. Every listing of a data folder
// (the windows', the command line's, the check's) keeps this one rule.
std::optional<QString> ListedFileName(QByteArrayView raw, bool regularFile);

// What listing a folder that cannot be read gives.
enum class UnreadableFolder {
    Throws,       // DataFileError (Read, naming the folder): for an action that
                  // must not take an unreadable folder for an empty one
    ListsNothing, // no names: for what only shows the folder
};

// The files of a folder that ListedFileName lists, in folder order. This one
// listing serves the pick lists, the itemized listings, printing and
// recalculation, so that they all see the same files in the same order.
QStringList ListDataFiles(const QString& folder, UnreadableFolder unreadable);

// Folder order: names compared without regard to letter case, ties in exact order.
bool FolderOrderLess(const QString& a, const QString& b);

// How the folder order compares two names, a and b, over their first units
// (UTF-16 units or UTF-8 bytes, both the same below 0x80): Less or Greater
// where letters folded to lower case, or else the shorter name, decide;
// Tie where the names are equal but for the case of ASCII letters; NotAscii
// where a pair of differing units, one of them not ASCII, comes first, for
// the full comparison of the decoded names to decide.
enum class AsciiOrder { Less, Greater, Tie, NotAscii };
template <class Unit>
AsciiOrder AsciiFolderOrder(const Unit* a, qsizetype aSize, const Unit* b, qsizetype bSize)
{
    const auto code = [](Unit unit) -> char16_t {
        if constexpr (sizeof(Unit) == 1)
            return static_cast<unsigned char>(unit);
        else
            return unit.unicode();
    };
    const qsizetype common = aSize < bSize ? aSize : bSize;
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t l = code(a[i]);
        const char16_t r = code(b[i]);
        if (l == r)
            continue;
        if (l >= 0x80 || r >= 0x80)
            return AsciiOrder::NotAscii;
        const char16_t foldedLeft = FoldAsciiLetter(l);
        const char16_t foldedRight = FoldAsciiLetter(r);
        if (foldedLeft != foldedRight)
            return foldedLeft < foldedRight ? AsciiOrder::Less : AsciiOrder::Greater;
    }
    if (aSize != bSize)
        return aSize < bSize ? AsciiOrder::Less : AsciiOrder::Greater;
    return AsciiOrder::Tie;
}

// Whether the folder holds a regular, non-hidden file of that name.
bool DataFileExists(const QString& folder, const QString& fileName);

// The folder a path stands in: the path up to and with its last '/'.
QString ParentFolderOf(const QString& path);
