#pragma once
// What stands at a name in a data folder, seen without following a link: the
// one answer of every look at a data file or a folder's names, whether the
// billing program, the command line or the check asks.

#include <QByteArray>
#include <QtGlobal>

struct stat;

struct DataEntry {
    enum class Kind { Missing, File, Folder, Link, Other };
    // The name as the file system holds it, for an entry of a folder's
    // listing; empty for a path looked at.
    QByteArray name;
    Kind kind = Kind::Missing;
    // Of a file: its length when looked at.
    qint64 length = 0;
    // Of a file, when known: its inode number, so that a file replaced by a
    // rename is told from one written in place; 0 otherwise.
    quint64 identity = 0;
    // Of a file: whether its owner may write it (a read-only file may not).
    bool writable = true;
    // Of a file: its first bytes, as many as were asked for (none unless asked).
    QByteArray bytes;
};

// The kind of what `info` (as lstat gives it) describes.
DataEntry::Kind EntryKindOf(const struct stat& info);

// What `info` describes, a file with its length and identity.
DataEntry EntryOf(const struct stat& info);
