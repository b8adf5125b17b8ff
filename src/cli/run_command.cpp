/*
 * Sends one fendrel-cli request to the command that answers it, and turns the result or the
 * failure into output, error text and exit code. Reading commands run inside ReadQuietly, which
 * hands them a settled view of the data folder. Writing commands (restore, import, check with
 * repair) first take the folder lock through HoldForWriting and hold it for their whole run. A
 * DataFileError from a writing command is reworded by ThrowWriteFailure, and RunCommand turns each
 * CommandError or DataFileError into kExitCannotRun with its message.
 */
#include "cli/run_command.h"

#include "cli/account_commands.h"
#include "cli/backup_commands.h"
#include "cli/check_command.h"
#include "cli/cli_error.h"
#include "cli/history_output.h"
#include "cli/import_command.h"
#include "cli/listing_pages.h"
#include "cli/print_module_call.h"
#include "cli/read_commands.h"
#include "cli/running_copy.h"
#include "core/actions/archive_restore.h"
#include "core/actions/data_repair.h"
#include "core/actions/post_charges.h"
#include "core/actions/recovery.h"
#include "core/journal/journal.h"
#include "core/reading/committed_view.h"
#include "core/reading/data_check.h"
#include "core/reading/settled_read.h"
#include "core/values/data_path.h"
#include "core/values/program_title.h"
#include "platform/folder_lock.h"
#include "platform/folders.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace {

// RefuseToRead gives links ELOOP, so that case gets its own sentence; every other error keeps its
// PlainFault wording.
QString FaultOf(const DataFileError& error)
{
    if (error.errorNumber() == ELOOP)
        return QStringLiteral("The data file \"%1\" is a link; data files are never read or "
                              "written through a link.")
            .arg(error.path());
    return error.PlainFault();
}

// Reads through a view that holds still: a journal in flight or left by a
// stop is read past (its files as they were before it), a damaged one is
// refused, since the files it names may hold half an action.
void ReadQuietly(const QString& dataFolder, bool acceptDamaged,
                 const std::function<void(const CommittedView&)>& read)
{
    // ReadSettled answers false when the folder kept changing while it was read; the command then
    // fails rather than print what it saw.
    const bool settled = ReadSettled(dataFolder, [&](const CommittedView& view) {
        // The journal state is judged on the same view the command reads, inside the read itself.
        if (!acceptDamaged && view.Journal() == JournalState::Damaged)
            throw CommandError(
                QStringLiteral("The journal \"%1\" cannot be trusted, so the files may "
                               "hold half an action. Start the billing program (it sets the "
                               "journal aside) or see 'fendrel-cli check'.")
                    .arg(dataFolder + kJournalName));
        read(view);
    });
    if (!settled)
        throw CommandError(QStringLiteral("The data folder \"%1\" kept changing while it was "
                                          "read; nothing is shown. Try again.")
                               .arg(dataFolder));
}

// A writing command's failure, as the billing program words it: the file,
// the reason, and what became of the change.
[[noreturn]] void ThrowWriteFailure(const DataFileError& error)
{
    // The parts of UserMessage are separated by blank lines; joining them with a space keeps the
    // message on one line of standard error.
    throw CommandError(error.UserMessage().replace(QStringLiteral("\r\n\r\n"), QStringLiteral(" ")));
}

// Holds the data folder for a command that writes, or refuses it. The lock
// comes first: once it is held, no billing program can start reading the
// folder; the registry then finds a copy that runs without the lock.
[[nodiscard]] FolderLock HoldForWriting(const QString& dataFolder)
{
    // A busy lock and a running copy found in the registry give one and the same refusal. The lock
    // is returned to the caller, which keeps it for as long as it writes.
    FolderLock lock = LockFolder(dataFolder, 0);
    if (lock.State() == FolderLockState::Busy || BillingProgramRunsOn(dataFolder))
        throw CommandError(QStringLiteral("The billing program is running on the data folder "
                                          "\"%1\", or another command is writing to it: close "
                                          "the program or let the command finish first. Nothing "
                                          "was changed.")
                               .arg(dataFolder));
    return lock;
}

CommandOutcome Restore(const CliRequest& request)
{
    // `held` lives to the end of the function, so the lock covers the whole restore.
    const FolderLock held = HoldForWriting(request.dataFolder);
    ArchiveRestore done;
    try {
        done = RestoreArchivedAccount(DataFoldersIn(request.dataFolder), request.arguments.value(0),
                                      request.restoreAs, QDateTime::currentDateTime());
    } catch (const DataFileError& error) {
        ThrowWriteFailure(error);
    }
    // A refusal means nothing was written, and the message says so.
    if (done.refusal)
        throw CommandError(done.refusal.sentence() + QStringLiteral(" Nothing was changed."));
    CommandOutcome outcome;
    outcome.output = QStringLiteral("The client \"%1\" is back with charges to date %2; the total "
                                    "outstanding is %3.\n")
                         .arg(done.client, FormatMoney(done.charges), FormatMoney(done.total))
                         .toUtf8();
    return outcome;
}

// Every entry checked before any is posted; a dry run reads as the other
// reading commands read, without the lock, and changes nothing.
CommandOutcome Import(const CliRequest& request)
{
    const QString& path = request.arguments.value(0);
    const ImportFile file = ReadImportFile(path, request.clientTag, request.staffTag);
    // This first pass checks the entries on their own, with an empty plan, so a bad file is
    // refused before the data folder is read or locked. The second pass checks them against the
    // plan that was made.
    RefuseBadEntries(path, file, ChargesPlan{});
    ChargesPlan plan;
    if (request.dryRun) {
        ReadQuietly(request.dataFolder, false,
                    [&](const CommittedView& view) { plan = PlanCharges(view, file.entries); });
    } else {
        const FolderLock held = HoldForWriting(request.dataFolder);
        try {
            plan = PostCharges(DataFoldersIn(request.dataFolder), file.entries,
                               QDateTime::currentDateTime());
        } catch (const DataFileError& error) {
            ThrowWriteFailure(error);
        }
    }
    RefuseBadEntries(path, file, plan);
    // The last argument tells ImportOutput whether the charges were actually posted.
    return CommandOutcome{ImportOutput(file, plan, request.format, !request.dryRun), {}, kExitSound};
}

// Start-up's recovery first (a pending change put back, leftovers removed),
// then the headers and Tot.dat; what is left is printed as check prints it.
CommandOutcome Repair(const CliRequest& request)
{
    const QString& folder = request.dataFolder;
    const FolderLock held = HoldForWriting(folder);
    std::vector<DataProblem> mended;
    try {
        // Journal and leftover problems are noted before recovery, because recovery mends them
        // without saying what it mended.
        const DataFolderImage before = ReadDataFolderImage(CommittedView(folder));
        for (const DataProblem& problem : CheckDataFolder(before))
            if (problem.mend == DataProblem::Mend::Journal || problem.mend == DataProblem::Mend::Leftover)
                mended.push_back(problem);
        try {
            RecoverInterruptedChange(folder);
        } catch (const DataFileError& error) {
            // A damaged journal is set aside and reported; one that stays
            // (a failing disk) stops the repair.
            const CommittedView after(folder);
            if (after.Journal() != JournalState::None)
                throw;
            // The journal was set aside, not mended, so its problem leaves the mended list; the
            // check at the end reports what is left.
            mended.erase(std::remove_if(mended.begin(), mended.end(), [](const DataProblem& p) {
                             return p.mend == DataProblem::Mend::Journal;
                         }),
                         mended.end());
        }
        // The folder is read again after recovery, so headers and Tot.dat are mended from the
        // files as recovery left them.
        const DataFolderImage image = ReadDataFolderImage(CommittedView(folder));
        const std::vector<DataProblem> mendedNow =
            MendHeadersAndTotal(DataFoldersIn(folder), image, CheckDataFolder(image),
                                QDateTime::currentDateTime());
        mended.insert(mended.end(), mendedNow.begin(), mendedNow.end());
    } catch (const DataFileError& error) {
        ThrowWriteFailure(error);
    }
    // A last check, after every mend, decides both what is printed as left and the exit code.
    const std::vector<DataProblem> left = CheckDataFolder(ReadDataFolderImage(CommittedView(folder)));
    CommandOutcome outcome;
    // Mended lines are written only in text format; other formats carry just the problems that are
    // left.
    if (request.format == OutputFormat::Text) {
        for (const DataProblem& problem : mended)
            outcome.output += QStringLiteral("Mended %1%2: %3\n")
                                  .arg(folder, problem.file, problem.reason)
                                  .toUtf8();
    }
    outcome.output += FormatProblems(left, folder, request.format);
    outcome.exitCode = IsSound(left) ? kExitSound : kExitProblems;
    return outcome;
}

// The report an account command asks for; nullopt for any other command.
std::optional<AccountReport> AccountReportFor(const CliRequest& request, const CommittedView& view)
{
    const QString& command = request.command;
    if (command == QLatin1String("statement"))
        return StatementReport(view, request.arguments.value(0), request.since, request.until);
    // "balances" is a report only when a moment is given; without one it falls through to
    // BalancesOutput in Run.
    if (command == QLatin1String("balances") && request.at)
        return BalancesReport(view, *request.at);
    // Aging takes the moment, if one is given, and today's date.
    if (command == QLatin1String("aging"))
        return AgingReport(view, request.at, QDate::currentDate());
    return std::nullopt;
}

// The listing read whole first, then drawn by the printing module as Print
// draws it.
CommandOutcome DrawPages(const CliRequest& request)
{
    ListingPages listing;
    ReadQuietly(request.dataFolder, false, [&](const CommittedView& view) {
        const QString which = request.arguments.value(0);
        // "bill", and any listing other than totals or rates, draws client charges; `which` also
        // goes to ListingPagesOf.
        ListingKind kind = ListingKind::ClientCharges;
        if (request.command == QLatin1String("listing") && which == QLatin1String("totals"))
            kind = ListingKind::ClientTotals;
        else if (request.command == QLatin1String("listing") && which == QLatin1String("rates"))
            kind = ListingKind::ChargeRates;
        listing = ListingPagesOf(view, kind, which);
    });
    PagesRequest pages;
    // `pages` points at the local listing, which lives until the module has drawn the pages.
    pages.listing = &listing;
    pages.pdfPath = request.pdfPath;
    pages.printer = request.printer;
    pages.paper = request.paper;
    pages.title = kMessageTitle.trimmed();
    const QString problem = MakePagesThroughModule(pages);
    if (!problem.isEmpty())
        throw CommandError(problem);
    return CommandOutcome{};
}

CommandOutcome Run(const CliRequest& request)
{
    const QString& folder = request.dataFolder;
    // "restore-backup" is sent on before the data folder is checked for existence.
    if (request.command == QLatin1String("restore-backup"))
        return RestoreBackup(request);
    if (!QFileInfo(folder).isDir())
        throw CommandError(QStringLiteral("The data folder \"%1\" does not exist.").arg(folder));
    CommandOutcome outcome;
    const QString& command = request.command;
    const QString argument = request.arguments.value(0);
    if (command == QLatin1String("restore"))
        return Restore(request);
    if (command == QLatin1String("import"))
        return Import(request);
    // Check with repair is matched before plain check, which reads without the lock.
    if (command == QLatin1String("check") && request.repair)
        return Repair(request);
    if (command == QLatin1String("backup")) {
        std::vector<BackupFile> files;
        // The list of files to back up comes from a settled view; WriteBackup then works from that
        // list.
        ReadQuietly(folder, false, [&](const CommittedView& view) { files = DataSetFiles(view); });
        return WriteBackup(request, files);
    }
    if (command == QLatin1String("check")) {
        std::vector<DataProblem> problems;
        // Only check passes true, so a damaged journal is read past and reported among the
        // problems instead of refused.
        ReadQuietly(folder, true, [&](const CommittedView& view) {
            problems = CheckDataFolder(ReadDataFolderImage(view));
        });
        outcome.output = FormatProblems(problems, folder, request.format);
        outcome.exitCode = IsSound(problems) ? kExitSound : kExitProblems;
        return outcome;
    }
    if (command == QLatin1String("bill") || command == QLatin1String("listing"))
        return DrawPages(request);
    // Every other command reads one settled view. Each branch sets `outcome` and returns, and a
    // name that no branch matches is refused as unknown.
    ReadQuietly(folder, false, [&](const CommittedView& view) {
        if (command == QLatin1String("history")) {
            int damaged = 0;
            outcome.output = HistoryOutput(view, HistoryQuery{argument, request.since, request.until},
                                           request.format, &damaged);
            // Unreadable history lines are counted and not shown. Their count goes to standard
            // error, while the exit code keeps its default.
            outcome.error = damaged == 0
                ? QString()
                : QStringLiteral("%1 line(s) of the history could not be read and are not "
                                 "shown; 'fendrel-cli check' names them.")
                      .arg(damaged);
            return;
        }
        // An account report with unvouched text still prints its table, but exits with
        // kExitProblems.
        if (const std::optional<AccountReport> report = AccountReportFor(request, view)) {
            outcome.output = FormatTable(report->table, request.format);
            outcome.error = report->unvouched;
            outcome.exitCode = report->unvouched.isEmpty() ? kExitSound : kExitProblems;
            return;
        }
        if (command == QLatin1String("clients") || command == QLatin1String("balances")) {
            outcome.output = command == QLatin1String("clients") ? ClientsOutput(view, request.format)
                                                                  : BalancesOutput(view, request.format);
            return;
        }
        Table table;
        if (command == QLatin1String("rates"))
            table = RatesTable(view);
        else if (command == QLatin1String("charges"))
            table = ChargesTable(view, argument);
        else if (command == QLatin1String("archive"))
            table = ArchiveTable(view, argument);
        else
            throw CommandError(QStringLiteral("Unknown command \"%1\".").arg(command));
        outcome.output = FormatTable(table, request.format);
    });
    return outcome;
}

} // namespace

QString DefaultDataFolder()
{
    return DataPathWithin(SpecialFolderPath(kAppDataFolder), LogonUserName());
}

// Only CommandError and DataFileError become outcomes; each leaves the output empty and gives
// kExitCannotRun.
CommandOutcome RunCommand(const CliRequest& request)
{
    try {
        return Run(request);
    } catch (const CommandError& error) {
        return CommandOutcome{{}, error.message(), kExitCannotRun};
    } catch (const DataFileError& error) {
        return CommandOutcome{{}, FaultOf(error), kExitCannotRun};
    }
}
