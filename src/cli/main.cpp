// fendrel-cli: the billing program's data from the command line. It links
// core and platform only: no window, no display, and Qt's Core library alone.
// The commands that draw pages make no application here: the printing module
// draws them under a QGuiApplication of its own on the offscreen platform.
// The commands that only read make none either. Everything else (the writing
// commands, help, version, a wrong command line) runs under a
// QCoreApplication, its command line read again from it.

#include "cli/cli_error.h"
#include "cli/cli_options.h"
#include "cli/run_command.h"
#include "core/disk/data_file_error.h"
#include "platform/folders.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void Print(std::FILE* stream, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

void PrintError(const QString& message)
{
    Print(stderr, QStringLiteral("fendrel-cli: %1\n").arg(message).toUtf8());
}

} // namespace

int main(int argc, char** argv)
{
    // With no zone named, the C library looks at the system's zone file again
    // at every conversion to local time, thousands of times in an import or a
    // report. Named as the file it stands for, it is read once: the same
    // zone for a command that ends within moments.
    if (std::getenv("TZ") == nullptr)
        ::setenv("TZ", ":/etc/localtime", 0);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QCoreApplication::setApplicationName(QStringLiteral("fendrel-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(FENDREL_VERSION));
    // A data file whose access is refused ends the program, as it ends the
    // billing program; here with the message on standard error.
    SetAccessRefusedHandler([](const QString& message) {
        PrintError(QString(message).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).simplified());
        std::fflush(stderr);
        std::_Exit(kExitCannotRun);
    });

    const bool drawsPages = DrawsPages(arguments);
    if (drawsPages)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    CliParse parse = ParseCommandLine(arguments);
    std::unique_ptr<QCoreApplication> application;
    if (!drawsPages && !(parse.request && OnlyReads(*parse.request))) {
        application = std::make_unique<QCoreApplication>(argc, argv);
        parse = ParseCommandLine(QCoreApplication::arguments());
    }
    if (!parse.request) {
        if (!parse.error.isEmpty())
            PrintError(parse.error);
        Print(stdout, parse.output.toUtf8());
        return parse.exitCode;
    }
    CliRequest request = *parse.request;
    if (request.dataFolder.isEmpty()) {
        if (const QString variable = UndecodableDataHomeVariable(); !variable.isEmpty()) {
            PrintError(UndecodableDataHomeMessage(variable));
            return kExitCannotRun;
        }
        request.dataFolder = DefaultDataFolder();
    }
    const CommandOutcome outcome = RunCommand(request);
    Print(stdout, outcome.output);
    if (!outcome.error.isEmpty())
        PrintError(outcome.error);
    if (std::fflush(stdout) != 0) {
        PrintError(QStringLiteral("The output could not be written."));
        return kExitCannotRun;
    }
    return outcome.exitCode;
}
