#pragma once
// Files on disk as the tests plant and read them back: a whole file's bytes,
// and everything under a folder at once, to show what a run changed.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Whole content of a file; empty when it cannot be read.
QByteArray FileBytes(const QString& path);
// Writes `bytes` as the whole file at `path` (its folder must exist). A
// fixture that cannot be planted makes every later check meaningless, so a
// failed write stops the test program.
void WriteFileBytes(const QString& path, const QByteArray& bytes);

// What stands at each path under a folder, by its path relative to it, hidden
// names included: a file's bytes ("<unreadable>" when it cannot be read), a
// folder as "<folder>", a link as "<link> " and its target, anything else (a
// pipe, never opened) as "<other>".
using FolderSnapshot = QMap<QString, QByteArray>;

struct SnapshotWay {
    bool folders = true;       // false: folders have no entry of their own
    bool throughLinks = false; // true: a link is taken as what it leads to (a
                               // folder behind it walked as if it stood there);
                               // a dangling one stays a link
    QStringList bySize;        // files (relative paths) too large to read:
                               // "length " and their size in bytes instead
};

FolderSnapshot SnapshotOf(const QString& folder, SnapshotWay way = {});

// Makes what `plan` names under `folder` (made when missing), in the form
// SnapshotOf gives: a file with its bytes, "<folder>", "<link> target" and
// "<other>" (a pipe); the folders on the way are made. Stops the test program
// when something cannot be made.
void PlantFolder(const QString& folder, const FolderSnapshot& plan);
