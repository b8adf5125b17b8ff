#pragma once
// What a data folder holds, as every part of the program sees it.

#include <QString>
#include <QStringList>

// Regular, non-hidden files of a folder by file name (hidden files are those
// whose name starts with '.'; links, folders, devices and names that are not
// valid UTF-8 are not listed), in folder order. This one listing serves the
// pick lists, the itemized listings, printing and recalculation, so that they
// all see the same files in the same order.
//
// ReadDataFolder throws DataFileError (Read, naming the folder) when the
// folder cannot be read: for an action that must not take an unreadable
// folder for an empty one. ListDataFolder gives no names then.
QStringList ReadDataFolder(const QString& folder);
QStringList ListDataFolder(const QString& folder);

// Folder order: names compared without regard to letter case, ties in exact order.
bool FolderOrderLess(const QString& a, const QString& b);

// Whether the folder holds a regular, non-hidden file of that name.
bool DataFileExists(const QString& folder, const QString& fileName);

// The folder part of a path, ending in '/'.
QString FolderOf(const QString& path);
