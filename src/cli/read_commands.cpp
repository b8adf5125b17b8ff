#include "cli/read_commands.h"

#include "cli/cli_error.h"
#include "core/ansi_text.h"
#include "core/archive.h"
#include "core/data_name.h"
#include "core/data_path.h"
#include "core/history_reading.h"
#include "core/layouts.h"
#include "core/money.h"

#include <algorithm>

namespace {

const QString kClientsFolder = QStringLiteral("Clients/");
const QString kStaffFolder = QStringLiteral("Staff/");

// The first value of a file, read as the program reads it: a file too short
// for one holds 0.
Money FirstValue(const ViewedEntry& file)
{
    return file.bytes.size() >= kMoneyBytes ? DecodeMoney(file.bytes) : Money{};
}

// Each listed file of a folder with its first value, as the listings show them.
Table AmountsTable(const DataView& view, const QString& folder, TableColumn name,
                   TableColumn amount, const QString& rowsKey)
{
    Table table;
    table.rowsKey = rowsKey;
    table.columns = {std::move(name), std::move(amount)};
    for (const QString& file : view.DataFiles(folder)) {
        const std::optional<QString> shown = DisplayNameOf(file);
        if (!shown)
            continue;
        const ViewedEntry entry = view.Look(folder + file, kMoneyBytes);
        if (entry.kind != ViewedEntry::Kind::File)
            continue; // gone since the folder was read
        table.rows.push_back({*shown, FormatMoney(FirstValue(entry))});
    }
    return table;
}

// One line of the history in the order it was written: a record, or a line
// that could not be read.
struct HistoryItem {
    HistoryRow row;
    bool damaged = false;
};

// Every month's file, oldest month first, each line in file order.
std::vector<HistoryItem> ReadHistory(const DataView& view)
{
    std::vector<HistoryItem> items;
    if (view.Look(kHistoryFolder, 0).kind != ViewedEntry::Kind::Folder)
        return items;
    std::vector<QByteArray> months;
    for (const ViewedName& name : view.Names(kHistoryFolder))
        if (name.kind == ViewedEntry::Kind::File && IsHistoryFileName(name.raw))
            months.push_back(name.raw);
    // A longer year is a later one.
    std::sort(months.begin(), months.end(), [](const QByteArray& a, const QByteArray& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const QByteArray& month : months) {
        const ViewedEntry file = view.Look(kHistoryFolder + QString::fromLatin1(month), kWholeFile);
        if (file.kind != ViewedEntry::Kind::File)
            continue;
        HistoryFileContent content = ParseHistory(file.bytes);
        items.reserve(items.size() + content.rows.size() + content.damagedLines.size());
        auto damaged = content.damagedLines.cbegin();
        for (HistoryRow& row : content.rows) {
            for (; damaged != content.damagedLines.cend() && *damaged < row.lineNumber; ++damaged)
                items.push_back(HistoryItem{HistoryRow{{}, {}, 0, {}, *damaged}, true});
            items.push_back(HistoryItem{std::move(row), false});
        }
        for (; damaged != content.damagedLines.cend(); ++damaged)
            items.push_back(HistoryItem{HistoryRow{{}, {}, 0, {}, *damaged}, true});
    }
    return items;
}

QString OptionalAmount(const std::optional<Money>& value)
{
    return value ? FormatMoney(*value) : QString();
}

// Each record's moment as the history tells it (core/history_reading.h);
// "" where it cannot. `records` holds (staff, minutes) in file order.
std::vector<QString> PostedTimes(const DataView& view, const QString& client,
                                 const std::vector<std::pair<QString, qint64>>& records)
{
    std::vector<QString> times(records.size());
    // The client's postings since the account began as it stands, in the
    // order they were written; a damaged line among them, which may have
    // been one, ends what the history can vouch for.
    std::vector<const HistoryRow*> posts;
    const std::vector<HistoryItem> history = ReadHistory(view);
    for (const HistoryItem& item : history) {
        if (item.damaged) {
            posts.clear();
            continue;
        }
        const HistoryLine& line = item.row.line;
        if (line.client != client)
            continue;
        if (line.action == HistoryAction::Post)
            posts.push_back(&item.row);
        else if (line.action == HistoryAction::AddClient || line.action == HistoryAction::ResetClient
                 || line.action == HistoryAction::DeleteClient)
            posts.clear();
    }
    // More postings than records: the history and the account disagree.
    if (posts.size() > records.size())
        return times;
    auto post = posts.crbegin();
    for (size_t record = records.size(); record-- > 0 && post != posts.crend(); ++post) {
        const HistoryLine& line = (*post)->line;
        if (line.staff != records[record].first || !line.minutes
            || *line.minutes != records[record].second)
            break;
        times[record] = (*post)->time;
    }
    return times;
}

} // namespace

QString HoursAndMinutes(qint64 minutes)
{
    const bool negative = minutes < 0;
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(minutes) : static_cast<quint64>(minutes);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 60)
         + QLatin1Char(':') + QStringLiteral("%1").arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

Table ClientsTable(const DataView& view)
{
    Table table = AmountsTable(view, kClientsFolder, {QStringLiteral("client"), QStringLiteral("Client")},
                               {QStringLiteral("charges"), QStringLiteral("Charges to date"), true},
                               QStringLiteral("clients"));
    const ViewedEntry total = view.Look(kTotalFileName, kMoneyBytes);
    table.total = TableTotal{QStringLiteral("total_outstanding"), QStringLiteral("Total outstanding"),
                             FormatMoney(total.kind == ViewedEntry::Kind::File ? FirstValue(total)
                                                                               : Money{})};
    return table;
}

Table RatesTable(const DataView& view)
{
    return AmountsTable(view, kStaffFolder,
                        {QStringLiteral("staff"), QStringLiteral("Staff or department")},
                        {QStringLiteral("rate"), QStringLiteral("Rate"), true},
                        QStringLiteral("rates"));
}

Table ChargesTable(const DataView& view, const QString& client)
{
    // Only a name in the clients folder itself, never a way out of it.
    if (client.isEmpty() || client.startsWith(QLatin1Char('.')) || client.contains(QLatin1Char('/'))
        || client.contains(QChar(0)))
        throw CommandError(QStringLiteral("There is no client \"%1\".").arg(client));
    const QString relative = DataFileOf(kClientsFolder, client);
    const ViewedEntry account = view.Look(relative, kWholeFile);
    const QString path = view.DataFolder() + relative;
    switch (account.kind) {
    case ViewedEntry::Kind::Missing:
        throw CommandError(QStringLiteral("There is no client \"%1\": the data file \"%2\" does "
                                          "not exist.")
                               .arg(client, path));
    case ViewedEntry::Kind::Link:
        throw DataFileError(DataFileError::Action::Read, path, ELOOP);
    case ViewedEntry::Kind::Folder:
    case ViewedEntry::Kind::Other:
        throw DataFileError(DataFileError::Action::Read, path, EINVAL);
    case ViewedEntry::Kind::File:
        break;
    }
    Table table;
    table.rowsKey = QStringLiteral("charges");
    table.fields = {{QStringLiteral("client"), client}};
    table.columns = {{QStringLiteral("posted"), QStringLiteral("Posted")},
                     {QStringLiteral("staff"), QStringLiteral("Staff or department")},
                     {QStringLiteral("time"), QStringLiteral("Time"), false},
                     {QStringLiteral("amount"), QStringLiteral("Amount"), true}};
    const QByteArray& bytes = account.bytes;
    std::vector<std::pair<QString, qint64>> records;
    for (qsizetype at = kClientHeaderBytes; at + kRecordBytes <= bytes.size(); at += kRecordBytes) {
        QString staff = FromAnsi(bytes.mid(at, kRecordNameBytes));
        while (staff.endsWith(QLatin1Char(' ')))
            staff.chop(1);
        const Money minutes = DecodeMoney(bytes, static_cast<int>(at + kRecordNameBytes));
        const Money amount = DecodeMoney(bytes, static_cast<int>(at + kRecordNameBytes + kMoneyBytes));
        records.emplace_back(staff, minutes.units / Money::kUnitsPerWhole);
        table.rows.push_back({QString(), staff,
                              HoursAndMinutes(minutes.units / Money::kUnitsPerWhole),
                              FormatMoney(amount)});
    }
    const std::vector<QString> times = PostedTimes(view, client, records);
    for (size_t row = 0; row < times.size(); ++row)
        table.rows[row].first() = times[row];
    table.total = TableTotal{QStringLiteral("charges_to_date"), QStringLiteral("Charges to date"),
                             FormatMoney(FirstValue(account))};
    return table;
}

Table ArchiveTable(const DataView& view, const QString& client)
{
    Table table;
    table.rowsKey = QStringLiteral("archive");
    table.columns = {{QStringLiteral("entry"), QStringLiteral("Entry")},
                     {QStringLiteral("client"), QStringLiteral("Client")},
                     {QStringLiteral("archived"), QStringLiteral("Archived")},
                     {QStringLiteral("charges"), QStringLiteral("Charges"), true}};
    const QString folder = kClientsFolder + kArchiveFolderName;
    if (view.Look(folder, 0).kind == ViewedEntry::Kind::Missing)
        return table; // nothing was ever archived
    for (const QString& file : view.DataFiles(folder)) {
        const std::optional<QString> entry = DisplayNameOf(file);
        if (!entry)
            continue;
        const std::optional<ArchivedName> name = ParseArchiveName(file);
        const QString owner = name ? name->client : *entry;
        if (!client.isEmpty() && owner != client)
            continue;
        const ViewedEntry account = view.Look(folder + file, kMoneyBytes);
        if (account.kind != ViewedEntry::Kind::File)
            continue;
        table.rows.push_back(
            {*entry, owner,
             name ? name->moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString(),
             FormatMoney(FirstValue(account))});
    }
    return table;
}

Table HistoryTable(const DataView& view, const HistoryQuery& query, int* damaged)
{
    Table table;
    table.rowsKey = QStringLiteral("history");
    table.columns = {{QStringLiteral("time"), QStringLiteral("Time")},
                     {QStringLiteral("action"), QStringLiteral("Action")},
                     {QStringLiteral("client"), QStringLiteral("Client")},
                     {QStringLiteral("staff"), QStringLiteral("Staff or department")},
                     {QStringLiteral("minutes"), QStringLiteral("Minutes"), true},
                     {QStringLiteral("amount"), QStringLiteral("Amount"), true},
                     {QStringLiteral("charges"), QStringLiteral("Charges"), true},
                     {QStringLiteral("total"), QStringLiteral("Total"), true}};
    *damaged = 0;
    std::vector<HistoryRow> rows;
    for (HistoryItem& item : ReadHistory(view)) {
        if (item.damaged) {
            ++*damaged;
            continue;
        }
        const HistoryLine& line = item.row.line;
        if (!query.client.isEmpty() && line.client != query.client)
            continue;
        const QDate date = item.row.date;
        if ((query.since && date < *query.since) || (query.until && date > *query.until))
            continue;
        rows.push_back(std::move(item.row));
    }
    const auto earlier = [](const HistoryRow& a, const HistoryRow& b) {
        return a.utcSeconds < b.utcSeconds;
    };
    // Written in time order but for a clock set back.
    if (!std::is_sorted(rows.begin(), rows.end(), earlier))
        std::stable_sort(rows.begin(), rows.end(), earlier);
    for (const HistoryRow& row : rows) {
        const HistoryLine& line = row.line;
        table.rows.push_back({row.time, QString::fromLatin1(HistoryActionName(line.action)),
                              line.client, line.staff,
                              line.minutes ? QString::number(*line.minutes) : QString(),
                              OptionalAmount(line.amount), OptionalAmount(line.charges),
                              FormatMoney(line.total)});
    }
    return table;
}
