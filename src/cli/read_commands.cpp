#include "cli/read_commands.h"

#include "cli/cli_error.h"
#include "core/ansi_text.h"
#include "core/archive.h"
#include "core/data_name.h"
#include "core/data_path.h"
#include "core/layouts.h"
#include "core/money.h"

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
    table.columns = {{QStringLiteral("staff"), QStringLiteral("Staff or department")},
                     {QStringLiteral("time"), QStringLiteral("Time"), false},
                     {QStringLiteral("amount"), QStringLiteral("Amount"), true}};
    const QByteArray& bytes = account.bytes;
    for (qsizetype at = kClientHeaderBytes; at + kRecordBytes <= bytes.size(); at += kRecordBytes) {
        QString staff = FromAnsi(bytes.mid(at, kRecordNameBytes));
        while (staff.endsWith(QLatin1Char(' ')))
            staff.chop(1);
        const Money minutes = DecodeMoney(bytes, static_cast<int>(at + kRecordNameBytes));
        const Money amount = DecodeMoney(bytes, static_cast<int>(at + kRecordNameBytes + kMoneyBytes));
        table.rows.push_back({staff, HoursAndMinutes(minutes.units / Money::kUnitsPerWhole),
                              FormatMoney(amount)});
    }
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
