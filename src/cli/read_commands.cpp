/*
 * Turns a committed view of the data folder into what the reading commands print. Listings first
 * read a folder's names and keep the ones shown, then read only the head of each kept file for its
 * first amount. Account reads go through LookAtAccount, which refuses a client name that would
 * leave the clients folder before any path is built. History is read either whole or month by
 * month, and both ways refuse, by path, anything but a folder or a file where one is expected.
 * ChargesTable joins the account's records to the history's post lines through PostedTimes.
 */
#include "cli/read_commands.h"

#include "cli/amounts_listing.h"
#include "cli/cli_error.h"
#include "cli/history_lines.h"
#include "cli/table_writer.h"
#include "core/actions/archive.h"
#include "core/reading/history_files.h"
#include "core/reading/history_reading.h"
#include "core/values/ansi_text.h"
#include "core/values/charge_records.h"
#include "core/values/data_name.h"
#include "core/values/data_path.h"
#include "core/values/layouts.h"
#include "core/values/money.h"

#include <QFile>

#include <functional>

namespace {

// Each listed file of a folder with its first value, as the listings show them.
Table AmountsTable(const CommittedView& view, const QString& folder, TableColumn name,
                   TableColumn amount, const QString& rowsKey)
{
    Table table;
    table.rowsKey = rowsKey;
    table.columns = {std::move(name), std::move(amount)};
    // Rows come in the order ForEachListedAmount hands them: the display name, then the amount
    // formatted as money.
    ForEachListedAmount(view, folder, [&](QString file, Money value) {
        table.rows.push_back({std::move(file), FormatMoney(value)});
    });
    return table;
}

// Something else where a file or a folder is to be read (`path`, in full):
// a link is named as one, anything else with the reason `otherwise`.
[[noreturn]] void RefuseToRead(const QString& path, DataEntry::Kind kind, int otherwise)
{
    // A link always gets ELOOP, whatever `otherwise` is, so that the error can name it as a link;
    // every other kind keeps the caller's reason.
    throw DataFileError(DataFileError::Action::Read, path,
                        kind == DataEntry::Kind::Link ? ELOOP : otherwise);
}

// Each record's moment as the history tells it (core/reading/history_reading.h);
// "" where it cannot. `records` holds (staff, minutes) in file order.
std::vector<QString> PostedTimes(const CommittedView& view, const QString& client,
                                 const std::vector<std::pair<QString, qint64>>& records)
{
    // There is one slot per record, and all start empty; a slot is filled only when its posting is
    // matched, so any record the walk below does not reach keeps "" as its time.
    std::vector<QString> times(records.size());
    // The client's postings since the account began as it stands, in the
    // order they were written; a damaged line among them, which may have
    // been one, ends what the history can vouch for.
    struct Post {
        QString staff;
        std::optional<std::int64_t> minutes;
        QString time;
    };
    std::vector<Post> posts;
    const NameMatch named(client);
    VisitHistory(
        ViewHistory(view),
        [&](const HistoryEntry& entry) {
            if (!named(entry.client, entry.ascii))
                return;
            // Add, Reset, Delete and Restore each start the account over, so only postings after
            // the latest of them can match the records.
            if (entry.action == HistoryAction::Post)
                posts.push_back({QString::fromUtf8(entry.staff), ParseHistoryMinutes(entry.minutes),
                                 QString::fromLatin1(entry.time)});
            else if (entry.action == HistoryAction::AddClient
                     || entry.action == HistoryAction::ResetClient
                     || entry.action == HistoryAction::DeleteClient
                     || entry.action == HistoryAction::RestoreClient)
                posts.clear();
        },
        [&](int) { posts.clear(); });
    // More postings than records: the history and the account disagree.
    if (posts.size() > records.size())
        return times;
    // Postings and records are walked together from the newest back. The walk stops at the first
    // posting whose staff or minutes differ, or whose minutes could not be read, and that record
    // and every older one stay empty. For records (A,30),(B,60),(A,15) and postings (B,60),(A,15):
    // record 2 takes the time of (A,15), record 1 that of (B,60), and record 0 stays empty once
    // the postings run out.
    auto post = posts.crbegin();
    for (size_t record = records.size(); record-- > 0 && post != posts.crend(); ++post) {
        if (post->staff != records[record].first || !post->minutes
            || *post->minutes != records[record].second)
            break;
        times[record] = post->time;
    }
    return times;
}

} // namespace

void ThrowNoClient(const CommittedView& view, const QString& client)
{
    throw CommandError(QStringLiteral("There is no client \"%1\": the data file \"%2\" does "
                                      "not exist.")
                           .arg(client, view.DataFolder() + DataFileOf(kClientsFolder, client)));
}

DataEntry LookAtAccount(const CommittedView& view, const QString& client, qint64 bytes)
{
    // The name is checked before it is joined to the folder, so a name with '/' or a leading '.'
    // never reaches view.Look.
    RefuseOtherThanClientName(client);
    return view.Look(DataFileOf(kClientsFolder, client), bytes);
}

void ForEachListedAmount(const CommittedView& view, const QString& folder,
                         const std::function<void(QString file, Money value)>& take)
{
    std::vector<QString> shown; // the names first, so that no file is read for another
    ListedNames files = view.ListedFiles(folder);
    // KeepIf drops names that have no display name and pushes the display name of each one it
    // keeps. That makes shown[i] the name of the i-th kept file, which is the position the index
    // from ForEachHead is taken as.
    files.KeepIf([&shown, &files](QByteArrayView raw) {
        std::optional<QString> name = DisplayNameOf(QFile::decodeName(raw.toByteArray()));
        if (name)
            shown.push_back(std::move(*name));
        return name.has_value();
    });
    view.ForEachHead(folder, files, [&](qsizetype file, const DataEntry& head) {
        if (head.kind != DataEntry::Kind::File)
            return; // gone since the folder was read
        // Each index comes once, so its display name can be moved out; FirstMoneyOf reads the
        // amount from the head bytes that ForEachHead read.
        take(std::move(shown[static_cast<size_t>(file)]), FirstMoneyOf(head.bytes));
    });
}

std::vector<std::pair<QString, Money>> ListedAmounts(const CommittedView& view, const QString& folder)
{
    std::vector<std::pair<QString, Money>> amounts;
    ForEachListedAmount(view, folder, [&](QString file, Money value) { amounts.emplace_back(std::move(file), value); });
    return amounts;
}

QString HoursAndMinutes(qint64 minutes)
{
    const bool negative = minutes < 0;
    // The magnitude is taken in unsigned arithmetic so that negating the smallest qint64 cannot
    // overflow. For 605 minutes: 605 / 60 = 10 hours and 605 % 60 = 5, padded to two digits,
    // giving "10:05".
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(minutes) : static_cast<quint64>(minutes);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 60)
         + QLatin1Char(':') + QStringLiteral("%1").arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

// A leading '.' rules out "." and ".." as well as hidden names, and an empty name would name the
// clients folder itself.
void RefuseOtherThanClientName(const QString& client)
{
    // Only a name in the clients folder itself, never a way out of it.
    if (client.isEmpty() || client.startsWith(QLatin1Char('.')) || client.contains(QLatin1Char('/'))
        || client.contains(QChar(0)))
        throw CommandError(QStringLiteral("There is no client \"%1\".").arg(client));
}

ViewedHistory WholeHistory(const CommittedView& view)
{
    ViewedHistory history = ViewHistory(view);
    // A missing history folder is not refused. A link in its place gets ELOOP, and anything else
    // but a folder gets ENOTDIR.
    if (history.folder != DataEntry::Kind::Missing && history.folder != DataEntry::Kind::Folder)
        RefuseToRead(view.DataFolder() + HistoryFolderPath(), history.folder, ENOTDIR);
    // Every month is checked before the history is returned, so a caller never gets part of it
    // when one month is a link or not a file.
    for (const ViewedHistoryMonth& month : history.months)
        if (month.kind != DataEntry::Kind::File)
            RefuseToRead(view.DataFolder() + month.file, month.kind, EINVAL);
    return history;
}

void ForEachWholeMonth(const CommittedView& view,
                       const std::function<void(const ViewedHistoryMonth& month)>& read)
{
    // Here each month is checked just before it is handed on, so `read` may already have taken
    // earlier months when a later one is refused. The folder's own kind is known only once
    // ForEachHistoryMonth returns, and it is checked then.
    const DataEntry::Kind folder = ForEachHistoryMonth(view, [&](const ViewedHistoryMonth& month) {
        if (month.kind != DataEntry::Kind::File)
            RefuseToRead(view.DataFolder() + month.file, month.kind, EINVAL);
        read(month);
    });
    if (folder != DataEntry::Kind::Missing && folder != DataEntry::Kind::Folder)
        RefuseToRead(view.DataFolder() + HistoryFolderPath(), folder, ENOTDIR);
}

Ledger WholeLedger(const CommittedView& view, const QString* onlyClient)
{
    // Finish is called only after every month has gone through Add; `onlyClient` may be null.
    LedgerReader reader(onlyClient);
    ForEachWholeMonth(view, [&reader](const ViewedHistoryMonth& month) { reader.Add(month); });
    return reader.Finish();
}

QByteArray ClientsOutput(const CommittedView& view, OutputFormat format)
{
    // Unlike the other listings, the clients listing goes through ListedAmountsOutput rather than
    // a Table, and the total outstanding is labelled here.
    return ListedAmountsOutput(view, kClientsFolder,
                               {QStringLiteral("clients"),
                                {QStringLiteral("client"), QStringLiteral("Client")},
                                {QStringLiteral("charges"), QStringLiteral("Charges to date"), true},
                                QStringLiteral("total_outstanding"),
                                QStringLiteral("Total outstanding")},
                               format);
}

Table RatesTable(const CommittedView& view)
{
    return AmountsTable(view, kStaffFolder,
                        {QStringLiteral("staff"), QStringLiteral("Staff or department")},
                        {QStringLiteral("rate"), QStringLiteral("Rate"), true},
                        QStringLiteral("rates"));
}

QByteArray AccountBytes(const CommittedView& view, const QString& client)
{
    // kWholeFile asks for the whole file rather than its head.
    const DataEntry account = LookAtAccount(view, client, kWholeFile);
    const QString path = view.DataFolder() + DataFileOf(kClientsFolder, client);
    // Every kind is covered: a missing account means no client, a link or anything but a file is
    // refused by its path, and only a file falls through to its bytes.
    switch (account.kind) {
    case DataEntry::Kind::Missing:
        ThrowNoClient(view, client);
    case DataEntry::Kind::Link:
    case DataEntry::Kind::Folder:
    case DataEntry::Kind::Other:
        RefuseToRead(path, account.kind, EINVAL);
    case DataEntry::Kind::File:
        break;
    }
    return account.bytes;
}

Table ChargesTable(const CommittedView& view, const QString& client)
{
    const QByteArray accountBytes = AccountBytes(view, client);
    Table table;
    table.rowsKey = QStringLiteral("charges");
    table.fields = {{QStringLiteral("client"), client}};
    table.columns = {{QStringLiteral("posted"), QStringLiteral("Posted")},
                     {QStringLiteral("staff"), QStringLiteral("Staff or department")},
                     {QStringLiteral("time"), QStringLiteral("Time"), false},
                     {QStringLiteral("amount"), QStringLiteral("Amount"), true}};
    std::vector<std::pair<QString, qint64>> records;
    ForEachChargeRecord(accountBytes, [&](const StoredRecord& record) {
        // The name field is decoded from ANSI text and its trailing spaces are trimmed, so that it
        // can equal the staff of a history post line in PostedTimes.
        QString staff = FromAnsi(record.nameField);
        while (staff.endsWith(QLatin1Char(' ')))
            staff.chop(1);
        // Minutes are stored as a money value. Dividing its units by kUnitsPerWhole keeps whole
        // minutes, and integer division drops any fraction toward zero.
        const qint64 minutes = record.minutes.units / Money::kUnitsPerWhole;
        records.emplace_back(staff, minutes);
        // The posted column is left empty here and filled once PostedTimes has matched every
        // record.
        table.rows.push_back(
            {QString(), staff, HoursAndMinutes(minutes), FormatMoney(record.amount)});
    });
    const std::vector<QString> times = PostedTimes(view, client, records);
    // Each record added one row, and times has one slot per record, so the same index serves both.
    for (size_t row = 0; row < times.size(); ++row)
        table.rows[row].first() = times[row];
    table.total = TableTotal{QStringLiteral("charges_to_date"), QStringLiteral("Charges to date"),
                             FormatMoney(FirstMoneyOf(accountBytes))};
    return table;
}

Table ArchiveTable(const CommittedView& view, const QString& client)
{
    Table table;
    table.rowsKey = QStringLiteral("archive");
    table.columns = {{QStringLiteral("entry"), QStringLiteral("Entry")},
                     {QStringLiteral("client"), QStringLiteral("Client")},
                     {QStringLiteral("archived"), QStringLiteral("Archived")},
                     {QStringLiteral("charges"), QStringLiteral("Charges"), true}};
    // Archived accounts sit in a folder inside the clients folder; a Look of zero bytes only asks
    // whether it exists.
    const QString folder = kClientsFolder + kArchiveFolderName;
    if (view.Look(folder, 0).kind == DataEntry::Kind::Missing)
        return table; // nothing was ever archived
    for (const QString& file : view.DataFiles(folder)) {
        const std::optional<QString> entry = DisplayNameOf(file);
        if (!entry)
            continue;
        // A name that ParseArchiveName cannot take is still listed, with its display name as owner
        // and an empty archived time.
        const std::optional<ArchivedName> name = ParseArchiveName(file);
        const QString owner = name ? name->client : *entry;
        // An empty client lists every archived account.
        if (!client.isEmpty() && owner != client)
            continue;
        // Only kMoneyBytes are read, which is enough for FirstMoneyOf; an entry that is no longer
        // a file is skipped without a word.
        const DataEntry account = view.Look(folder + file, kMoneyBytes);
        if (account.kind != DataEntry::Kind::File)
            continue;
        table.rows.push_back(
            {*entry, owner,
             name ? name->moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString(),
             FormatMoney(FirstMoneyOf(account.bytes))});
    }
    return table;
}
