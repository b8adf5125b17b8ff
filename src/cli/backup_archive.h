#pragma once
// A backup's archive: one tar file (pax), compressed with gzip, written and
// read through libarchive. Reading takes nothing on trust: an entry is
// handed over only when its path is one a backup may hold
// (cli/backup_files.h), it is a regular file or a folder, no larger than a
// data file may be, and read whole; a damaged or cut archive is refused where
// the damage shows, at the latest at the gzip stream's checksum after its
// last entry, so a reader undoes what it did with the entries when refused.

#include "cli/backup_files.h"

#include <QString>
#include <functional>
#include <vector>

// Writes `files` into the open file `fd` (left open) and flushes it to the
// disk. `path` names it in messages. Throws CommandError.
void WriteBackupArchive(int fd, const QString& path, const std::vector<BackupFile>& files);

// Reads the archive at `path` to its end, handing each entry to `take` in
// the archive's order. Throws CommandError with the reason the archive is
// refused (what `take` throws passes through).
void ReadBackupArchive(const QString& path, const std::function<void(BackupFile&&)>& take);
