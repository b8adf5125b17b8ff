#pragma once
// The names a folder lists (core/disk/folder_listing.h), as the file system
// holds them, kept in one block in folder order: a large folder's names cost
// their bytes and a place each, and are never a string each.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <vector>

class ListedNames {
public:
    // Adds `raw`, a name the listing's rule lists (ListedFileName).
    void Add(QByteArrayView raw);
    // Puts the names in folder order (FolderOrderLess of their decoded forms).
    void Sort();
    // Keeps only the names for which `keep(raw)` holds, in their order;
    // `keep` is asked once for each name, in order.
    template <typename Keep>
    void KeepIf(Keep keep)
    {
        std::erase_if(spans_, [&](const Span& span) { return !keep(RawOf(span)); });
    }

    qsizetype size() const { return static_cast<qsizetype>(spans_.size()); }
    QByteArrayView Raw(qsizetype at) const { return RawOf(spans_[static_cast<size_t>(at)]); }
    // The name decoded, as ListedFileName gives it.
    QString Name(qsizetype at) const;

private:
    struct Span {
        quint32 begin;
        quint32 length;
    };
    QByteArrayView RawOf(const Span& span) const
    {
        return QByteArrayView(bytes_).sliced(span.begin, span.length);
    }

    QByteArray bytes_;
    std::vector<Span> spans_;
};

// Folder order of two names as the file system holds them, decoded as
// ListedFileName decodes them: FolderOrderLess, without decoding names that
// differ first in ASCII.
bool RawFolderOrderLess(QByteArrayView a, QByteArrayView b);
