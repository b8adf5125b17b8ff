#pragma once
// Runs one request of fendrel-cli: what it prints on standard output, what
// on standard error, and its exit code (cli/cli_error.h).

#include "cli/cli_options.h"
#include "cli/command_outcome.h"

#include <QString>

// `request.dataFolder` must be set (ends in '/').
CommandOutcome RunCommand(const CliRequest& request);

// The billing program's data folder for this user, as it finds it at start,
// with nothing made on the way.
QString DefaultDataFolder();
