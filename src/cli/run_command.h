#pragma once
// Runs one request of fendrel-cli: what it prints on standard output, what
// on standard error, and its exit code (cli/cli_error.h).

#include "cli/cli_options.h"

#include <QByteArray>
#include <QString>

struct CommandOutcome {
    QByteArray output;
    QString error; // without the program's name
    int exitCode = 0;
};

// `request.dataFolder` must be set (ends in '/').
CommandOutcome RunCommand(const CliRequest& request);

// The billing program's data folder for this user, as it finds it at start,
// with nothing made on the way.
QString DefaultDataFolder();
