/*
 * Turns an lstat result into a DataEntry. Only a regular file gets its length, inode and
 * owner-write bit; every other kind keeps the struct's defaults.
 */
#include "core/disk/data_entry.h"

#include <sys/stat.h>

DataEntry::Kind EntryKindOf(const struct stat& info)
{
    if (S_ISLNK(info.st_mode))
        return DataEntry::Kind::Link;
    if (S_ISDIR(info.st_mode))
        return DataEntry::Kind::Folder;
    return S_ISREG(info.st_mode) ? DataEntry::Kind::File : DataEntry::Kind::Other;
}

DataEntry EntryOf(const struct stat& info)
{
    DataEntry entry;
    entry.kind = EntryKindOf(info);
    if (entry.kind == DataEntry::Kind::File) {
        entry.length = info.st_size;
        entry.identity = info.st_ino;
        entry.writable = (info.st_mode & S_IWUSR) != 0;
    }
    return entry;
}
