// Runs one writing command of fendrel-cli in a process of its own, so that a
// test can fail or kill it at any data-file call and then look at what the
// files became:
//
//   cli_write_probe <data folder> restore|repair|import
//                                   the command, as fendrel-cli runs it; import
//                                   reads the file beside the folder, named as
//                                   it is with ".import.csv" after it
//   cli_write_probe <data folder> recover          what the billing program's start does
//
// FENDREL_TEST_FAULT="N:ENOSPC", "N:EIO" or "N:KILL" fails the Nth data-file
// call of the command, or ends the process with SIGKILL just before it.
// FENDREL_TEST_HOLD=1 stops the command, half done, at its first data-file
// call while its journal stands: it prints "holding" and goes on once a line
// arrives on standard input (a command that writes, caught holding the data
// folder).
// Prints "calls=<n>" (the calls made) and ends with the command's exit code.

#include "cli/cli_fixture.h"
#include "cli/run_command.h"
#include "core/actions/recovery.h"
#include "core/disk/data_file_error.h"
#include "core/disk/file_calls.h"
#include "core/journal/journal.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 3)
        return 64;
    const QString folder = QFile::decodeName(argv[1]);
    const QByteArray command = argv[2];
    if (command == "recover") {
        try {
            RecoverInterruptedChange(folder);
        } catch (const DataFileError& error) {
            std::fprintf(stderr, "%s\n", qPrintable(error.UserMessage()));
            return 3;
        }
        return 0;
    }

    const QByteArray fault = qgetenv("FENDREL_TEST_FAULT");
    const long at = fault.left(fault.indexOf(':')).toLong();
    const QByteArray kind = fault.mid(fault.indexOf(':') + 1);
    static long calls = 0;
    static bool hold = qEnvironmentVariableIsSet("FENDREL_TEST_HOLD");
    const QString journal = folder + QStringLiteral(".journal");
    SetFileCallHook([at, kind, journal](const char*) {
        if (hold && QFile::exists(journal)) {
            hold = false;
            std::printf("holding\n");
            std::fflush(stdout);
            char line[16];
            if (!std::fgets(line, sizeof line, stdin))
                line[0] = '\0'; // standard input closed: go on as well
        }
        if (++calls != at)
            return 0;
        if (kind == "KILL")
            ::raise(SIGKILL);
        return kind == "EIO" ? EIO : ENOSPC;
    });
    CliRequest request;
    request.dataFolder = folder;
    if (command == "restore") {
        request.command = QStringLiteral("restore");
        request.arguments = QStringList{kArchivedEntry};
    } else if (command == "import") {
        request.command = QStringLiteral("import");
        request.arguments = QStringList{folder.chopped(1) + QStringLiteral(".import.csv")};
    } else {
        request.command = QStringLiteral("check");
        request.repair = true;
    }
    const CommandOutcome outcome = RunCommand(request);
    SetFileCallHook(nullptr);
    std::printf("calls=%ld\n", calls);
    if (!outcome.error.isEmpty())
        std::printf("error=%s\n", qPrintable(outcome.error));
    return outcome.exitCode;
}
