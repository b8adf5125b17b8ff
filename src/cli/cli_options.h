#pragma once
// The command line of fendrel-cli, git-style: options, one command, its
// arguments. Parsing prints nothing and ends nothing: it gives the request,
// or what to print and how to end.

#include "cli/table_output.h"
#include "core/reading/print_module_entry.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

struct CliRequest {
    QString command;     // clients, rates, charges, history, check, archive, restore,
                         // statement, balances, aging, backup, restore-backup, bill, listing,
                         // import
    QStringList arguments;
    QString dataFolder;  // ends in '/'; "" for the program's own
    OutputFormat format = OutputFormat::Text;
    bool repair = false;
    QString restoreAs;
    std::optional<QDate> since; // history, statement: the first and last dates shown
    std::optional<QDate> until;
    std::optional<QDate> at; // balances, aging: the date they are taken at
    // bill, listing: exactly one of the file to write and the printer to use.
    QString pdfPath;
    QString printer;
    PrintPaper paper = PrintPaper::Usual;
    // import: whether it only shows what it would post, and the prefixes of
    // a Timewarrior export's client and staff tags.
    bool dryRun = false;
    QString clientTag;
    QString staffTag;
};

// What the command line asks for: a request, or a text to print and the
// exit code to end with (help and version on standard output with 0, a
// wrong command line on standard error with 2).
struct CliParse {
    std::optional<CliRequest> request;
    QString output;
    QString error;
    int exitCode = 0;
};

// Whether the command line asks for pages to be drawn (--pdf or --printer),
// which runs with no application of the command line's own (the printing
// module makes one); read before any application exists.
bool DrawsPages(const QStringList& arguments);

// `arguments` with the program's name first.
CliParse ParseCommandLine(const QStringList& arguments);

// Whether `request` only reads the data folder and prints what it found. Such
// a command runs with no application object: it waits on no socket and asks
// no window registry, and a start without Qt's event loop and locale set-up
// is most of what it costs.
bool OnlyReads(const CliRequest& request);
