/*
 * Builds the statement, balances and aging reports as tables from the dated history and the
 * account files, with a notice whenever some balance cannot be vouched for. StatementReport first
 * checks that the client has an account file or appears in the history, then turns the ledger into
 * rows. BalancesReport replays the whole ledger up to the end of the given day. AgingReport feeds
 * whole months to an AgingReader and falls back to ageing over the whole ledger when the reader
 * gives no answer. In every report an empty money cell means the history cannot vouch for that
 * amount.
 */
#include "cli/account_commands.h"

#include "cli/amounts_listing.h"
#include "cli/cli_error.h"
#include "cli/read_commands.h"
#include "core/reading/aging_reader.h"
#include "core/reading/balances_at.h"
#include "core/reading/ledger.h"
#include "core/reading/statement.h"
#include "core/values/charge_records.h"
#include "core/values/data_name.h"
#include "core/values/data_set_names.h"
#include "core/values/layouts.h"

#include <algorithm>
#include <array>
#include <cerrno>

namespace {

// The Entry column's text for a statement row; only an unvouched row appends its own reason.
QString EntryOf(const StatementRow& row)
{
    switch (row.kind) {
    case StatementRow::Kind::Opened: return QStringLiteral("account opened");
    case StatementRow::Kind::Posted: return QStringLiteral("posted");
    case StatementRow::Kind::Recalculated: return QStringLiteral("recalculated");
    case StatementRow::Kind::Cleared: return QStringLiteral("billed and cleared");
    case StatementRow::Kind::Deleted: return QStringLiteral("billed and cleared; client deleted");
    case StatementRow::Kind::Restored: return QStringLiteral("restored");
    case StatementRow::Kind::Mended: return QStringLiteral("header mended");
    case StatementRow::Kind::Unvouched: return QStringLiteral("not vouched for: ") + row.reason;
    }
    // Reached only for a kind outside the listed ones, which then shows an empty entry.
    return {};
}

// An empty cell stands for an amount the history cannot vouch for.
QString MoneyCell(const std::optional<Money>& value)
{
    return value ? FormatMoney(*value) : QString();
}

// The statement works in Julian day numbers; an absent bound stays absent.
std::optional<qint64> DayOf(const std::optional<QDate>& date)
{
    return date ? std::optional(date->toJulianDay()) : std::nullopt;
}

// Every client the clients folder lists, keyed by its UTF-8 name, with the charges its file holds
// now.
std::vector<AccountNow> AccountsNow(const CommittedView& view)
{
    std::vector<AccountNow> accounts;
    for (auto& [client, charges] : ListedAmounts(view, kClientsFolder))
        accounts.push_back({client.toUtf8(), charges});
    return accounts;
}

const QString kUnvouchedBalances = QStringLiteral(
    "The history cannot vouch for every balance at that date (it does not reach back so far, a "
    "line of it is damaged, or it and the files disagree): those are left empty. "
    "'fendrel-cli check' names damaged lines.");

// Aging over the whole ledger, for a history AgingReader leaves to it.
std::vector<AgedAccount> AgedOverLedger(const CommittedView& view, const std::vector<AccountNow>& now,
                                        std::optional<QDate> at, qint64 atDay)
{
    // With a date, the balances are rebuilt at that day's end in the ledger. Without one, the
    // files' current charges are used and the cut lies past every line.
    const std::vector<LedgerLine> lines = WholeLedger(view, nullptr).lines;
    const LedgerIndex index(lines);
    std::vector<BalanceAt> balances;
    std::size_t point = lines.size();
    if (at) {
        point = PeriodEnd(lines, at->toJulianDay(), 0);
        balances = BalancesAt(index, now, point);
    } else {
        for (const AccountNow& account : now)
            balances.push_back({account.client, account.charges});
    }
    std::vector<AgedAccount> accounts;
    accounts.reserve(balances.size());
    for (const BalanceAt& balance : balances)
        accounts.push_back(
            {balance.client, AgeCharges(index, balance.client, point, balance.charges, atDay)});
    return accounts;
}

} // namespace

AccountReport StatementReport(const CommittedView& view, const QString& client,
                              std::optional<QDate> since, std::optional<QDate> until)
{
    // The name is refused before it can form a path under the clients folder.
    RefuseOtherThanClientName(client);
    const QString relative = DataFileOf(kClientsFolder, client);
    const DataEntry account = view.Look(relative, kMoneyBytes);
    // Something else in the account file's place is refused, as charges refuses it.
    if (account.kind != DataEntry::Kind::File && account.kind != DataEntry::Kind::Missing)
        throw DataFileError(DataFileError::Action::Read, view.DataFolder() + relative,
                            account.kind == DataEntry::Kind::Link ? ELOOP : EINVAL);
    // A missing account file leaves the current balance unknown, and the statement then rests on
    // the history alone.
    const std::optional<Money> now =
        account.kind == DataEntry::Kind::File ? std::optional(FirstMoneyOf(account.bytes))
                                                : std::nullopt;
    const Ledger ledger = WholeLedger(view, &client);
    const QByteArray key = client.toUtf8();
    // A client with no file must have a known number that at least one ledger line names;
    // otherwise there is nothing to report.
    const quint32 number = KnownClientNumber(key);
    if (!now && (number == kNoClient
                 || std::none_of(ledger.lines.begin(), ledger.lines.end(),
                                 [&](const LedgerLine& line) { return line.client == number; })))
        throw CommandError(QStringLiteral("There is no client \"%1\", and the history names none.")
                               .arg(client));
    const Statement statement = BuildStatement(ledger, key, DayOf(since), DayOf(until), now);

    AccountReport report;
    Table& table = report.table;
    table.rowsKey = QStringLiteral("statement");
    table.fields = {{QStringLiteral("client"), client}};
    if (since)
        table.fields.emplace_back(QStringLiteral("since"), since->toString(Qt::ISODate));
    if (until)
        table.fields.emplace_back(QStringLiteral("until"), until->toString(Qt::ISODate));
    table.columns = {{QStringLiteral("time"), QStringLiteral("Time")},
                     {QStringLiteral("worked"), QStringLiteral("Worked")},
                     {QStringLiteral("entry"), QStringLiteral("Entry")},
                     {QStringLiteral("staff"), QStringLiteral("Staff or department")},
                     {QStringLiteral("minutes"), QStringLiteral("Minutes"), true},
                     {QStringLiteral("change"), QStringLiteral("Change"), true},
                     {QStringLiteral("balance"), QStringLiteral("Balance"), true}};
    // The opening row fills only the Entry and Balance cells.
    table.rows.push_back({QString(), QString(), QStringLiteral("opening balance"), QString(), QString(),
                          QString(), MoneyCell(statement.opening)});
    for (const StatementRow& row : statement.rows)
        table.rows.push_back({QString::fromLatin1(row.time), QString::fromLatin1(row.worked),
                              EntryOf(row), row.staff,
                              row.minutes ? QString::number(*row.minutes) : QString(),
                              MoneyCell(row.change), MoneyCell(row.balance)});
    // The closing balance is the table's total, empty when unvouched.
    table.total = TableTotal{QStringLiteral("closing_balance"), QStringLiteral("Closing balance"),
                             MoneyCell(statement.closing)};
    // Whole is false when some part of the period is unvouched; those rows already say where.
    if (!statement.Whole())
        report.unvouched = QStringLiteral(
            "The history cannot vouch for all of the period: the rows \"not vouched for\" say "
            "where, and a balance across them is left empty. 'fendrel-cli check' names damaged "
            "lines.");
    return report;
}

// The current balances come straight from the account files and Tot.dat, with no history.
QByteArray BalancesOutput(const CommittedView& view, OutputFormat format)
{
    return ListedAmountsOutput(view, kClientsFolder,
                               {QStringLiteral("balances"),
                                {QStringLiteral("client"), QStringLiteral("Client")},
                                {QStringLiteral("balance"), QStringLiteral("Balance"), true},
                                QStringLiteral("total_outstanding"),
                                QStringLiteral("Total outstanding")},
                               format);
}

AccountReport BalancesReport(const CommittedView& view, QDate at)
{
    AccountReport report;
    Table& table = report.table;
    table.rowsKey = QStringLiteral("balances");
    table.columns = {{QStringLiteral("client"), QStringLiteral("Client")},
                     {QStringLiteral("balance"), QStringLiteral("Balance"), true}};
    table.fields = {{QStringLiteral("at"), at.toString(Qt::ISODate)}};
    // The ledger is cut at the end of day `at`; every balance and the total are taken at that
    // point.
    const std::vector<LedgerLine> lines = ReadLedger(WholeHistory(view), nullptr).lines;
    const LedgerIndex index(lines);
    const std::size_t point = PeriodEnd(lines, at.toJulianDay(), 0);
    for (const BalanceAt& balance : BalancesAt(index, AccountsNow(view), point)) {
        table.rows.push_back({QString::fromUtf8(balance.client), MoneyCell(balance.charges)});
        // A single empty balance is enough to set the notice; assigning it again changes nothing.
        if (!balance.charges)
            report.unvouched = kUnvouchedBalances;
    }
    // The total also comes from the history, so it can be empty even when every row has a value.
    const std::optional<Money> total = TotalAt(lines, point);
    if (!total)
        report.unvouched = kUnvouchedBalances;
    table.total = TableTotal{QStringLiteral("total_outstanding"), QStringLiteral("Total outstanding"),
                             MoneyCell(total)};
    return report;
}

AccountReport AgingReport(const CommittedView& view, std::optional<QDate> at, QDate today)
{
    AccountReport report;
    Table& table = report.table;
    table.rowsKey = QStringLiteral("aging");
    // With no date the report is labelled and aged as of `today`.
    table.fields = {{QStringLiteral("at"), (at ? *at : today).toString(Qt::ISODate)}};
    table.columns = {{QStringLiteral("client"), QStringLiteral("Client")},
                     {QStringLiteral("days_0_30"), QStringLiteral("0-30 days"), true},
                     {QStringLiteral("days_31_60"), QStringLiteral("31-60 days"), true},
                     {QStringLiteral("days_61_90"), QStringLiteral("61-90 days"), true},
                     {QStringLiteral("over_90_days"), QStringLiteral("Over 90 days"), true},
                     {QStringLiteral("undated"), QStringLiteral("Undated"), true},
                     {QStringLiteral("balance"), QStringLiteral("Balance"), true}};
    const qint64 atDay = (at ? *at : today).toJulianDay();
    // A nullopt cut date tells the reader to age the current balances; atDay is still the day ages
    // are measured from.
    AgingReader reader(at ? std::optional(at->toJulianDay()) : std::nullopt, atDay);
    ForEachWholeMonth(view, [&reader](const ViewedHistoryMonth& month) { reader.Add(month); });
    const std::vector<AccountNow> now = AccountsNow(view);
    // Finish gives nullopt when the months alone cannot answer, and the whole ledger is aged
    // instead.
    std::optional<std::vector<AgedAccount>> accounts = reader.Finish(now);
    if (!accounts)
        accounts = AgedOverLedger(view, now, at, atDay);
    // Each amount column's total; one the history cannot vouch for leaves it empty.
    std::array<std::optional<Money>, kAgeBands + 2> totals;
    totals.fill(Money{});
    const auto addTo = [&](std::size_t column, const std::optional<Money>& value) {
        // Once a column meets an empty value its total stays empty: 5.00 then nothing then 3.00
        // gives an empty total, not 8.00.
        totals[column] = totals[column] && value ? AddMoney(*totals[column], *value) : std::nullopt;
    };
    for (const auto& [client, aged] : *accounts) {
        QStringList row{QString::fromUtf8(client)};
        for (std::size_t band = 0; band < kAgeBands; ++band) {
            // An unvouched balance leaves every band of that client empty, not only the balance.
            const std::optional<Money> value =
                aged.charges ? std::optional(aged.byAge[band]) : std::nullopt;
            row.append(MoneyCell(value));
            addTo(band, value);
        }
        const std::optional<Money> undated = aged.charges ? std::optional(aged.undated) : std::nullopt;
        row.append(MoneyCell(undated));
        addTo(kAgeBands, undated);
        row.append(MoneyCell(aged.charges));
        addTo(kAgeBands + 1, aged.charges);
        if (!aged.charges)
            report.unvouched = kUnvouchedBalances;
        table.rows.push_back(row);
    }
    // One cell per column; the client column's cell stays empty, and the loop stops before the
    // balance total, which is the total's own value.
    QStringList columnTotals(static_cast<qsizetype>(table.columns.size()));
    for (std::size_t column = 0; column + 1 < totals.size(); ++column)
        columnTotals[static_cast<qsizetype>(column) + 1] = MoneyCell(totals[column]);
    table.total = TableTotal{QStringLiteral("total_outstanding"), QStringLiteral("Total"),
                             MoneyCell(totals.back()), columnTotals};
    return report;
}
