#pragma once
// `backup FILE` and `restore-backup FILE`: the data set into one archive
// (cli/backup_archive.h) and back into a folder of its own.

#include "cli/backup_files.h"
#include "cli/cli_options.h"
#include "cli/command_outcome.h"

#include <vector>

// Writes `files` (the data set of `request.dataFolder`, as read between two
// actions) into the archive `request.arguments[0]`: written beside it under
// a hidden name, read back and compared, checked, and only then put in
// place (replacing what stood there). A copy that does not pass the check is
// not kept: its problems are printed as check prints them, exit 1.
CommandOutcome WriteBackup(const CliRequest& request, const std::vector<BackupFile>& files);

// Unpacks the archive `request.arguments[0]` into `request.dataFolder`,
// which must be missing or an empty folder: into a hidden folder beside it
// first, which is checked and renamed into place only when whole and sound.
// On any refusal nothing is left outside that hidden folder, and it goes.
CommandOutcome RestoreBackup(const CliRequest& request);
