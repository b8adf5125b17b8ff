/*
 * Turns the argument list into a CliRequest or a refusal, printing nothing and ending nothing.
 * QCommandLineParser does the first split into options and positional words. The first positional
 * word is matched against kShapes to find the command and to bound its argument count. Each option
 * is then held against the commands it belongs with, and the first failure becomes a CliParse
 * carrying exit code 2. DrawsPages and OnlyReads read the raw list or the finished request so the
 * caller can choose how to start before any parsing or application exists.
 */
#include "cli/cli_options.h"

#include "cli/cli_error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <tuple>

namespace {

// Appended to the parser's description, so --help prints it. The argument counts it shows are
// enforced separately by kShapes, so a new command needs an entry in both, and in OnlyReads if it
// only reads.
const QString kCommands = QStringLiteral(
    "Commands:\n"
    "  clients               each client with its charges to date, and the total\n"
    "                        outstanding\n"
    "  rates                 each staff member or department with its hourly rate\n"
    "  charges CLIENT        the client's charges: when each was posted (where the\n"
    "                        history knows it), staff, time (h:mm), amount\n"
    "  history [CLIENT] [--since DATE] [--until DATE]\n"
    "                        every change, dated, oldest first; DATE as YYYY-MM-DD\n"
    "  check [--repair]      every rule the data files keep; exit 0 when sound,\n"
    "                        1 when a problem was found, 2 when it could not run;\n"
    "                        --repair mends what needs no guessing\n"
    "  archive [CLIENT]      the archived accounts, when each was archived and its\n"
    "                        charges\n"
    "  restore ENTRY [--as NAME]\n"
    "                        brings an archived account back as a client\n"
    "  statement CLIENT [--since DATE] [--until DATE]\n"
    "                        the opening balance, each change with its date, the\n"
    "                        closing balance; what the history cannot vouch for\n"
    "                        is said, not guessed\n"
    "  balances [--at DATE]  each client's balance and the total outstanding, now\n"
    "                        or at the end of DATE\n"
    "  aging [--at DATE]     each client's balance split by the age of its charges\n"
    "                        (0-30, 31-60, 61-90, over 90 days), with totals\n"
    "  backup FILE           the whole data set, as it stands between two actions,\n"
    "                        into one compressed tar file, read back and checked\n"
    "  restore-backup FILE   unpacks a backup into the data folder, which must be\n"
    "                        empty or missing, and checks it; all or nothing\n"
    "  bill CLIENT --pdf FILE | --printer NAME [--paper A4|Letter]\n"
    "                        the client's listing as Print prints it, written to\n"
    "                        a PDF file or sent to a printer\n"
    "  listing totals|rates|CLIENT --pdf FILE | --printer NAME [--paper A4|Letter]\n"
    "                        the client totals, the charge rates or the client's\n"
    "                        listing, the same way\n"
    "  import FILE [--dry-run] [--client-tag PREFIX --staff-tag PREFIX]\n"
    "                        posts time recorded elsewhere (CSV, or Timewarrior's\n"
    "                        export with its client and staff tags) in one step;\n"
    "                        any bad entry refuses them all\n");

// The bounds on a command's positional arguments, counted without the command word itself.
struct CommandShape {
    QString name;
    int fewest;
    int most;
};

// A command absent from this table is refused as unknown. For example, "history" takes zero or one
// client, and "charges" takes exactly one.
const CommandShape kShapes[] = {
    {QStringLiteral("clients"), 0, 0}, {QStringLiteral("rates"), 0, 0},
    {QStringLiteral("charges"), 1, 1}, {QStringLiteral("history"), 0, 1},
    {QStringLiteral("check"), 0, 0},
    {QStringLiteral("archive"), 0, 1}, {QStringLiteral("restore"), 1, 1},
    {QStringLiteral("statement"), 1, 1}, {QStringLiteral("balances"), 0, 0},
    {QStringLiteral("aging"), 0, 0},
    {QStringLiteral("backup"), 1, 1}, {QStringLiteral("restore-backup"), 1, 1},
    {QStringLiteral("bill"), 1, 1}, {QStringLiteral("listing"), 1, 1},
    {QStringLiteral("import"), 1, 1},
};

// Shared by DrawsPages and the option definitions, so the raw scan and the parser name the same
// options.
const QString kPdfOption = QStringLiteral("pdf");
const QString kPrinterOption = QStringLiteral("printer");

// Every refusal ends with the pointer to --help and exit code 2. The request stays empty, so the
// caller prints the error and runs nothing.
CliParse Wrong(const QString& why)
{
    CliParse parse;
    parse.error = why + QStringLiteral("\nTry 'fendrel-cli --help'.");
    parse.exitCode = kExitCannotRun;
    return parse;
}

} // namespace

// Scans the raw words, skipping the program's name, because it runs before any application or
// parser exists. It accepts "--pdf" or "--pdf=out.pdf" but not "--pdfx". A bare "--" ends the
// options, and anything after it is not looked at.
bool DrawsPages(const QStringList& arguments)
{
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--"))
            return false;
        for (const QString& name : {kPdfOption, kPrinterOption}) {
            const QString option = QStringLiteral("--") + name;
            if (argument == option || argument.startsWith(option + QLatin1Char('=')))
                return true;
        }
    }
    return false;
}

// The checks run in a fixed order and the first failure wins: parser errors, help, version, the
// command and its argument count, format, then each option against the commands it fits.
CliParse ParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Reads and checks the data of the Tarvo Quillet billing program.\n\n")
        + kCommands);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // Options given a value name take a value. --repair and --dry-run have none and are flags.
    const QCommandLineOption data(QStringLiteral("data"),
                                  QStringLiteral("The data folder to use (default: the billing "
                                                 "program's own)."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("How data is printed: text (default), csv or "
                                                   "json."),
                                    QStringLiteral("FORMAT"), QStringLiteral("text"));
    const QCommandLineOption repair(QStringLiteral("repair"),
                                    QStringLiteral("With check: mend what can be mended without "
                                                   "guessing."));
    const QCommandLineOption as(QStringLiteral("as"),
                                QStringLiteral("With restore: the client name to bring the "
                                               "account back under."),
                                QStringLiteral("NAME"));
    const QCommandLineOption since(QStringLiteral("since"),
                                   QStringLiteral("With history and statement: from this date (YYYY-MM-DD)."),
                                   QStringLiteral("DATE"));
    const QCommandLineOption until(QStringLiteral("until"),
                                   QStringLiteral("With history and statement: through this date "
                                                  "(YYYY-MM-DD)."),
                                   QStringLiteral("DATE"));
    const QCommandLineOption at(QStringLiteral("at"),
                                QStringLiteral("With balances and aging: at the end of this date "
                                               "(YYYY-MM-DD)."),
                                QStringLiteral("DATE"));
    const QCommandLineOption pdf(kPdfOption,
                                 QStringLiteral("With bill and listing: the PDF file to write."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption printer(kPrinterOption,
                                     QStringLiteral("With bill and listing: the printer to print on."),
                                     QStringLiteral("NAME"));
    const QCommandLineOption paper(QStringLiteral("paper"),
                                   QStringLiteral("With bill and listing: A4 or Letter (default: "
                                                  "the printer's own, as Print uses)."),
                                   QStringLiteral("PAPER"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    QStringLiteral("With import: show what would be posted, and "
                                                   "change nothing."));
    const QCommandLineOption clientTag(QStringLiteral("client-tag"),
                                       QStringLiteral("With import of a Timewarrior export: the "
                                                      "prefix of the tag naming the client."),
                                       QStringLiteral("PREFIX"));
    const QCommandLineOption staffTag(QStringLiteral("staff-tag"),
                                      QStringLiteral("With import of a Timewarrior export: the "
                                                     "prefix of the tag naming the staff member "
                                                     "or department."),
                                      QStringLiteral("PREFIX"));
    parser.addOptions(
        {data, format, repair, as, since, until, at, pdf, printer, paper, dryRun, clientTag, staffTag});
    // Registered for the help text only. The parser accepts any number of positional words, so
    // their count is checked later against kShapes.
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("See the commands above."),
                                 QStringLiteral("COMMAND [ARGUMENTS]"));

    // parse is used instead of process so that no text is printed and the program does not exit.
    // An unknown option or a missing value comes back as the parser's own sentence.
    if (!parser.parse(arguments))
        return Wrong(parser.errorText());
    CliParse parse;
    // Help and version are answered before a command is required, so "--help" alone succeeds with
    // exit code 0.
    if (parser.isSet(help)) {
        parse.output = parser.helpText();
        return parse;
    }
    if (parser.isSet(version)) {
        parse.output = QStringLiteral("fendrel-cli ") + QCoreApplication::applicationVersion()
                     + QLatin1Char('\n');
        return parse;
    }
    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return Wrong(QStringLiteral("No command given."));
    CliRequest request;
    // After takeFirst, positional holds only the command's arguments, and those are what the
    // shape's bounds count.
    request.command = positional.takeFirst();
    request.arguments = positional;
    const CommandShape* shape = nullptr;
    for (const CommandShape& one : kShapes)
        if (one.name == request.command)
            shape = &one;
    if (!shape)
        return Wrong(QStringLiteral("Unknown command \"%1\".").arg(request.command));
    // For example, "charges" with no client has 0 < 1 and is refused, and "clients x" has 1 > 0.
    if (positional.size() < shape->fewest || positional.size() > shape->most)
        return Wrong(QStringLiteral("Wrong number of arguments for \"%1\".").arg(request.command));
    const QString formatName = parser.value(format);
    // The match is case-sensitive, so "CSV" is refused as an unknown format.
    if (formatName == QLatin1String("csv"))
        request.format = OutputFormat::Csv;
    else if (formatName == QLatin1String("json"))
        request.format = OutputFormat::Json;
    else if (formatName != QLatin1String("text"))
        return Wrong(QStringLiteral("Unknown format \"%1\": text, csv or json.").arg(formatName));
    request.repair = parser.isSet(repair);
    if (request.repair && request.command != QLatin1String("check"))
        return Wrong(QStringLiteral("--repair goes with check only."));
    if (parser.isSet(as)) {
        if (request.command != QLatin1String("restore"))
            return Wrong(QStringLiteral("--as goes with restore only."));
        request.restoreAs = parser.value(as);
        // Empty, it would mean no --as at all: the archived name, unasked.
        if (request.restoreAs.isEmpty())
            return Wrong(QStringLiteral("--as needs a name."));
    }
    const bool overPeriod =
        request.command == QLatin1String("history") || request.command == QLatin1String("statement");
    const bool atDate =
        request.command == QLatin1String("balances") || request.command == QLatin1String("aging");
    // Each row holds the option, the request field it fills, whether the command accepts it, and
    // the commands named in the refusal. The same checks therefore apply to --since, --until and
    // --at.
    for (const auto& [option, date, fits, with] :
         {std::tuple{&since, &request.since, overPeriod, "history and statement"},
          std::tuple{&until, &request.until, overPeriod, "history and statement"},
          std::tuple{&at, &request.at, atDate, "balances and aging"}}) {
        if (!parser.isSet(*option))
            continue;
        // The long name, such as "since", is used for the message.
        const QString name = option->names().front();
        if (!fits)
            return Wrong(QStringLiteral("--%1 goes with %2 only.").arg(name, QLatin1String(with)));
        const QString text = parser.value(*option);
        const QDate value = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        // Whatever the parser accepts, only the ten-character form such as "2024-03-05" passes the
        // length check. The date must also be a real one, so "2024-02-30" is refused.
        if (!value.isValid() || text.size() != 10)
            return Wrong(QStringLiteral("--%1 needs a date as YYYY-MM-DD, not \"%2\".").arg(name, text));
        *date = value;
    }
    const bool drawn =
        request.command == QLatin1String("bill") || request.command == QLatin1String("listing");
    // --pdf, --printer and --paper are refused outside bill and listing before their values are
    // looked at.
    for (const QCommandLineOption* option : {&pdf, &printer, &paper})
        if (parser.isSet(*option) && !drawn)
            return Wrong(QStringLiteral("--%1 goes with bill and listing only.")
                             .arg(option->names().front()));
    if (drawn) {
        // Both given, or neither given, compare equal and are refused, so exactly one destination
        // remains.
        if (parser.isSet(pdf) == parser.isSet(printer))
            return Wrong(QStringLiteral("%1 needs either --pdf FILE or --printer NAME.")
                             .arg(request.command));
        request.pdfPath = parser.value(pdf);
        request.printer = parser.value(printer);
        // Only the option that was given is checked, so "--pdf=" is refused for lacking a name.
        if (parser.isSet(pdf) ? request.pdfPath.isEmpty() : request.printer.isEmpty())
            return Wrong(QStringLiteral("--%1 needs a name.").arg(parser.isSet(pdf) ? kPdfOption : kPrinterOption));
        const QString paperName = parser.value(paper);
        // The match ignores case, so "a4" and "letter" are accepted. An unset --paper reads as
        // empty, matches neither branch, and leaves the paper as PrintPaper::Usual.
        if (paperName.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0)
            request.paper = PrintPaper::A4;
        else if (paperName.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0)
            request.paper = PrintPaper::Letter;
        else if (parser.isSet(paper))
            return Wrong(QStringLiteral("Unknown paper \"%1\": A4 or Letter.").arg(paperName));
    }
    const bool importing = request.command == QLatin1String("import");
    // The import options are refused with any other command before their values are stored.
    for (const QCommandLineOption* option : {&dryRun, &clientTag, &staffTag})
        if (parser.isSet(*option) && !importing)
            return Wrong(QStringLiteral("--%1 goes with import only.").arg(option->names().front()));
    request.dryRun = parser.isSet(dryRun);
    // Read even when unset, in which case they are empty. An empty prefix is therefore refused
    // below only when the option was actually given.
    request.clientTag = parser.value(clientTag);
    request.staffTag = parser.value(staffTag);
    for (const QCommandLineOption* option : {&clientTag, &staffTag})
        if (parser.isSet(*option) && parser.value(*option).isEmpty())
            return Wrong(QStringLiteral("--%1 needs a prefix.").arg(option->names().front()));
    // Without --data, dataFolder stays empty. With it, the folder becomes absolute and ends in
    // '/', so callers can append file names directly.
    if (parser.isSet(data)) {
        const QString folder = parser.value(data);
        if (folder.isEmpty())
            return Wrong(QStringLiteral("--data needs a folder."));
        // A relative folder is resolved against the current working directory, so "data" run from
        // /work becomes "/work/data/".
        request.dataFolder = QFileInfo(folder).absoluteFilePath();
        if (!request.dataFolder.endsWith(QLatin1Char('/')))
            request.dataFolder += QLatin1Char('/');
    }
    parse.request = request;
    return parse;
}

// Only these nine commands count. Backup, restore, restore-backup, bill, listing and import are
// left out.
bool OnlyReads(const CliRequest& request)
{
    static const QStringList readers = {
        QStringLiteral("clients"), QStringLiteral("rates"),     QStringLiteral("charges"),
        QStringLiteral("history"), QStringLiteral("archive"),   QStringLiteral("statement"),
        QStringLiteral("balances"), QStringLiteral("aging"),    QStringLiteral("check")};
    // "check" alone only reads, but "check --repair" may write, so it returns false.
    return readers.contains(request.command) && !request.repair;
}
