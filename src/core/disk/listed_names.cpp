#include "core/disk/listed_names.h"

#include "core/disk/folder_listing.h"
#include "core/values/ansi_text.h"

#include <QFile>

#include <algorithm>

void ListedNames::Add(QByteArrayView raw)
{
    spans_.push_back({static_cast<quint32>(bytes_.size()), static_cast<quint32>(raw.size())});
    bytes_.append(raw);
}

void ListedNames::Sort()
{
    std::sort(spans_.begin(), spans_.end(),
              [this](const Span& a, const Span& b) { return RawFolderOrderLess(RawOf(a), RawOf(b)); });
}

QString ListedNames::Name(qsizetype at) const
{
    const QByteArrayView raw = Raw(at);
    return IsAscii(raw) ? QString::fromLatin1(raw) : QFile::decodeName(raw.toByteArray());
}

bool RawFolderOrderLess(QByteArrayView a, QByteArrayView b)
{
    // Bytes below 0x80 are whole characters in UTF-8, the same in UTF-16:
    // up to the first pair of bytes that differ where one is not ASCII, the
    // comparison of the bytes is FolderOrderLess's of the characters. From
    // such a pair on, the decoded names decide. Names equal but for letter
    // case (so of equal length) go in exact order, which the bytes keep
    // where only the case of ASCII letters differs.
    switch (AsciiFolderOrder(a.data(), a.size(), b.data(), b.size())) {
    case AsciiOrder::Less: return true;
    case AsciiOrder::Greater: return false;
    case AsciiOrder::Tie:
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char l, char r) {
            return static_cast<unsigned char>(l) < static_cast<unsigned char>(r);
        });
    case AsciiOrder::NotAscii: break;
    }
    return FolderOrderLess(QFile::decodeName(a.toByteArray()), QFile::decodeName(b.toByteArray()));
}
