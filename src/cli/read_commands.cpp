#include "cli/read_commands.h"

#include "cli/amounts_listing.h"
#include "cli/cli_error.h"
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

#include <algorithm>
#include <array>
#include <functional>
#include <limits>

namespace {

// Each listed file of a folder with its first value, as the listings show them.
Table AmountsTable(const CommittedView& view, const QString& folder, TableColumn name,
                   TableColumn amount, const QString& rowsKey)
{
    Table table;
    table.rowsKey = rowsKey;
    table.columns = {std::move(name), std::move(amount)};
    ForEachListedAmount(view, folder, [&](QString file, Money value) {
        table.rows.push_back({std::move(file), FormatMoney(value)});
    });
    return table;
}

// Every line of the history: `sound` for each record and `damaged` for each
// line that is none, in the order they were written. A month's file that
// cannot be read stands for a damaged line of its own (numbered 0).
void VisitHistory(const ViewedHistory& history,
                  const std::function<void(const HistoryEntry&)>& sound,
                  const std::function<void(int line)>& damaged)
{
    for (const ViewedHistoryMonth& month : history.months) {
        if (month.kind == DataEntry::Kind::File)
            ScanHistory(month.bytes, sound, damaged);
        else
            damaged(0);
    }
}

// Something else where a file or a folder is to be read (`path`, in full):
// a link is named as one, anything else with the reason `otherwise`.
[[noreturn]] void RefuseToRead(const QString& path, DataEntry::Kind kind, int otherwise)
{
    throw DataFileError(DataFileError::Action::Read, path,
                        kind == DataEntry::Kind::Link ? ELOOP : otherwise);
}

// Whether a name field of the history, read as UTF-8, is `name`.
class NameMatch {
public:
    explicit NameMatch(const QString& name) : name_(name)
    {
        for (const QChar ch : name)
            ascii_ = ascii_ && ch.unicode() < 0x80;
        if (ascii_)
            latin_ = name.toLatin1();
    }

    // `ascii`: the field is known to be ASCII.
    bool operator()(QByteArrayView field, bool ascii) const
    {
        // ASCII reads as itself; other bytes may read as ASCII too (a
        // leading byte order mark is dropped).
        if (ascii || IsAscii(field))
            return ascii_ && field == latin_;
        return QString::fromUtf8(field) == name_;
    }

private:
    QString name_;
    QByteArray latin_;
    bool ascii_ = true;
};

// Each record's moment as the history tells it (core/reading/history_reading.h);
// "" where it cannot. `records` holds (staff, minutes) in file order.
std::vector<QString> PostedTimes(const CommittedView& view, const QString& client,
                                 const std::vector<std::pair<QString, qint64>>& records)
{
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
    auto post = posts.crbegin();
    for (size_t record = records.size(); record-- > 0 && post != posts.crend(); ++post) {
        if (post->staff != records[record].first || !post->minutes
            || *post->minutes != records[record].second)
            break;
        times[record] = post->time;
    }
    return times;
}

// A name field as the program shows it: the text read as UTF-8. `own` keeps
// what had to be made anew.
QByteArrayView NameCell(QByteArrayView field, bool ascii, QByteArray* own)
{
    if (ascii)
        return field;
    *own = QString::fromUtf8(field).toUtf8();
    return *own == field ? field : QByteArrayView(*own);
}

// A number as the program writes its value, and whether that is its text.
QByteArrayView MinutesCell(QByteArrayView field, QByteArray* own, bool* same)
{
    if (field.isEmpty() || IsWrittenMinutes(field))
        return field;
    *same = false;
    *own = QByteArray::number(static_cast<qlonglong>(*ParseHistoryMinutes(field)));
    return *own;
}

QByteArrayView AmountCell(QByteArrayView field, QByteArray* own, bool* same)
{
    if (field.isEmpty() || IsWrittenAmount(field))
        return field;
    *same = false;
    *own = FormatMoney(*ParseHistoryAmount(field)).toUtf8();
    return *own;
}

// Whether CSV quotes the text.
bool NeedsQuotes(QByteArrayView text)
{
    for (const char c : text)
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return true;
    return false;
}

// The answer of every command to a client that has no account.
[[noreturn]] void ThrowNoClient(const CommittedView& view, const QString& client)
{
    throw CommandError(QStringLiteral("There is no client \"%1\": the data file \"%2\" does "
                                      "not exist.")
                           .arg(client, view.DataFolder() + DataFileOf(kClientsFolder, client)));
}

// The account of `client`, its first `bytes` read; a name that could not be
// one in the clients folder itself (a way out of it) is refused as no client.
DataEntry LookAtAccount(const CommittedView& view, const QString& client, qint64 bytes)
{
    RefuseOtherThanClientName(client);
    return view.Look(DataFileOf(kClientsFolder, client), bytes);
}

} // namespace

void ForEachListedAmount(const CommittedView& view, const QString& folder,
                         const std::function<void(QString file, Money value)>& take)
{
    std::vector<QString> shown; // the names first, so that no file is read for another
    ListedNames files = view.ListedFiles(folder);
    files.KeepIf([&shown, &files](QByteArrayView raw) {
        std::optional<QString> name = DisplayNameOf(QFile::decodeName(raw.toByteArray()));
        if (name)
            shown.push_back(std::move(*name));
        return name.has_value();
    });
    view.ForEachHead(folder, files, [&](qsizetype file, const DataEntry& head) {
        if (head.kind != DataEntry::Kind::File)
            return; // gone since the folder was read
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
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(minutes) : static_cast<quint64>(minutes);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 60)
         + QLatin1Char(':') + QStringLiteral("%1").arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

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
    if (history.folder != DataEntry::Kind::Missing && history.folder != DataEntry::Kind::Folder)
        RefuseToRead(view.DataFolder() + HistoryFolderPath(), history.folder, ENOTDIR);
    for (const ViewedHistoryMonth& month : history.months)
        if (month.kind != DataEntry::Kind::File)
            RefuseToRead(view.DataFolder() + month.file, month.kind, EINVAL);
    return history;
}

Ledger WholeLedger(const CommittedView& view, const QString* onlyClient)
{
    LedgerReader reader(onlyClient);
    const DataEntry::Kind folder = ForEachHistoryMonth(view, [&](const ViewedHistoryMonth& month) {
        if (month.kind != DataEntry::Kind::File)
            RefuseToRead(view.DataFolder() + month.file, month.kind, EINVAL);
        reader.Add(month);
    });
    if (folder != DataEntry::Kind::Missing && folder != DataEntry::Kind::Folder)
        RefuseToRead(view.DataFolder() + HistoryFolderPath(), folder, ENOTDIR);
    return reader.Finish();
}

QByteArray ClientsOutput(const CommittedView& view, OutputFormat format)
{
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
    const DataEntry account = LookAtAccount(view, client, kWholeFile);
    const QString path = view.DataFolder() + DataFileOf(kClientsFolder, client);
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
        QString staff = FromAnsi(record.nameField);
        while (staff.endsWith(QLatin1Char(' ')))
            staff.chop(1);
        const qint64 minutes = record.minutes.units / Money::kUnitsPerWhole;
        records.emplace_back(staff, minutes);
        table.rows.push_back(
            {QString(), staff, HoursAndMinutes(minutes), FormatMoney(record.amount)});
    });
    const std::vector<QString> times = PostedTimes(view, client, records);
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
    const QString folder = kClientsFolder + kArchiveFolderName;
    if (view.Look(folder, 0).kind == DataEntry::Kind::Missing)
        return table; // nothing was ever archived
    for (const QString& file : view.DataFiles(folder)) {
        const std::optional<QString> entry = DisplayNameOf(file);
        if (!entry)
            continue;
        const std::optional<ArchivedName> name = ParseArchiveName(file);
        const QString owner = name ? name->client : *entry;
        if (!client.isEmpty() && owner != client)
            continue;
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

QByteArray HistoryOutput(const CommittedView& view, const HistoryQuery& query, OutputFormat format,
                         int* damaged)
{
    const ViewedHistory history = WholeHistory(view);
    const NameMatch named(query.client);
    const qint64 since = query.since ? query.since->toJulianDay() : std::numeric_limits<qint64>::min();
    const qint64 until = query.until ? query.until->toJulianDay() : std::numeric_limits<qint64>::max();
    // The lines are written in time order but for a clock set back: they
    // are written as they come, and only when they did not come in order
    // once more, to be put in order.
    for (const bool sorting : {false, true}) {
        TableWriter writer(QStringLiteral("history"),
                           {{QStringLiteral("time"), QStringLiteral("Time")},
                            {QStringLiteral("action"), QStringLiteral("Action")},
                            {QStringLiteral("client"), QStringLiteral("Client")},
                            {QStringLiteral("staff"), QStringLiteral("Staff or department")},
                            {QStringLiteral("minutes"), QStringLiteral("Minutes"), true},
                            {QStringLiteral("amount"), QStringLiteral("Amount"), true},
                            {QStringLiteral("charges"), QStringLiteral("Charges"), true},
                            {QStringLiteral("total"), QStringLiteral("Total"), true},
                            {QStringLiteral("worked"), QStringLiteral("Worked")}},
                           format, sorting);
        // Each line in CSV takes as much as it does in the file.
        qsizetype length = 0;
        for (const ViewedHistoryMonth& month : history.months)
            length += month.bytes.size();
        writer.Reserve(length);
        *damaged = 0;
        std::array<QByteArray, 6> own;
        // The line's own bytes are its CSV row once a line of eight fields
        // gains the empty worked cell its ninth column takes.
        const QByteArrayView noWorked;
        bool clientNamed = false; // by any line, whatever its date
        VisitHistory(
            history,
            [&](const HistoryEntry& entry) {
                if (!query.client.isEmpty() && !named(entry.client, entry.ascii))
                    return;
                clientNamed = true;
                if (entry.julianDay < since || entry.julianDay > until)
                    return;
                bool same = true; // every cell is its field's text
                const QByteArrayView cells[] = {
                    entry.time,
                    entry.actionName,
                    NameCell(entry.client, entry.ascii, &own[0]),
                    NameCell(entry.staff, entry.ascii, &own[1]),
                    MinutesCell(entry.minutes, &own[2], &same),
                    AmountCell(entry.amount, &own[3], &same),
                    AmountCell(entry.charges, &own[4], &same),
                    AmountCell(entry.total, &own[5], &same),
                    entry.hasWorked ? entry.worked : noWorked,
                };
                same = same && cells[2].data() == entry.client.data()
                    && cells[3].data() == entry.staff.data();
                // A field stands in quotes exactly where CSV puts them: only
                // a name can need them.
                for (int field = 0; same && field < 9; ++field)
                    if (entry.quoted & (1u << field))
                        same = (field == 2 || field == 3) && NeedsQuotes(cells[field]);
                writer.Row(entry.utcSeconds, cells, same ? entry.line : QByteArrayView(),
                           entry.hasWorked ? 0 : 1);
            },
            [&](int) { ++*damaged; });
        // A client neither the clients folder nor the history knows is
        // answered as charges answers it.
        if (!query.client.isEmpty() && !clientNamed
            && LookAtAccount(view, query.client, 0).kind == DataEntry::Kind::Missing)
            ThrowNoClient(view, query.client);
        if (sorting || writer.InOrder())
            return writer.Finish();
    }
    return {};
}
