/*
 * Reads an import file and turns its problems and its planned charges into output. ReadImportFile
 * reads the whole file and parses a JSON array as a tag-based export, and anything else as CSV.
 * RefuseBadEntries gathers the file's own faults and the plan's refusals into a single
 * CommandError. It returns only when there is nothing to refuse and at least one entry exists,
 * which is what ImportOutput relies on when it reads the plan's last amount.
 */
#include "cli/import_command.h"

#include "cli/cli_error.h"
#include "cli/import_csv.h"
#include "cli/import_timew.h"
#include "cli/table_writer.h"

#include <QFile>

namespace {

// An entry's place is an interval in a JSON export and a line in CSV.
QString PlaceOf(const ImportFile& file, int place)
{
    return (file.json ? QStringLiteral("interval %1") : QStringLiteral("line %1")).arg(place);
}

QString FaultLine(const ImportFile& file, int place, const QString& field, const QString& why)
{
    QString where = place > 0 ? PlaceOf(file, place) : QString();
    if (!field.isEmpty())
        where += (where.isEmpty() ? QString() : QStringLiteral(", ")) + field;
    return where.isEmpty() ? why : where + QStringLiteral(": ") + why;
}

QString FieldName(ChargeField field)
{
    switch (field) {
    case ChargeField::Client: return QStringLiteral("client");
    case ChargeField::Staff: return QStringLiteral("staff");
    case ChargeField::Minutes: return QStringLiteral("minutes");
    }
    // Reached only for a value outside the enum's three.
    return {};
}

// A refusal's sentence without the window's closing paragraph ("Nothing was
// posted."), which the import says once for all.
QString FirstParagraph(const QString& sentence)
{
    // Keeps the text up to the first blank line ("\r\n\r\n"), trimmed of spaces.
    return sentence.section(QStringLiteral("\r\n\r\n"), 0, 0).trimmed();
}

} // namespace

ImportFile ReadImportFile(const QString& path, const QString& clientTag, const QString& staffTag)
{
    QFile in(path);
    // A failure to open and a failure while reading get the same refusal, each with the device's
    // own error text.
    if (!in.open(QIODevice::ReadOnly))
        throw CommandError(QStringLiteral("The file \"%1\" cannot be read: %2. Nothing was posted.")
                               .arg(path, in.errorString()));
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        throw CommandError(QStringLiteral("The file \"%1\" cannot be read: %2. Nothing was posted.")
                               .arg(path, in.errorString()));
    if (!IsJsonArray(bytes))
        return ReadCsvImport(bytes);
    // A JSON export cannot name a client or a staff member without both prefixes, so it is refused
    // before any parsing.
    if (clientTag.isEmpty() || staffTag.isEmpty())
        throw CommandError(QStringLiteral("The file \"%1\" is a Timewarrior export: give the tags' "
                                          "prefixes with --client-tag and --staff-tag. Nothing was "
                                          "posted.")
                               .arg(path));
    return ReadTimewImport(bytes, clientTag, staffTag);
}

void RefuseBadEntries(const QString& path, const ImportFile& file, const ChargesPlan& plan)
{
    QStringList lines;
    // The file's faults are listed first, then the plan's refusals. Every one is reported
    // together, not just the first.
    for (const ImportFault& fault : file.faults)
        lines.append(FaultLine(file, fault.place, fault.field, fault.why));
    for (const ChargeRefusal& refused : plan.refusals)
        lines.append(FaultLine(file, file.places[refused.entry], FieldName(refused.field),
                               FirstParagraph(refused.refusal.sentence())));
    // Returning here guarantees that entries is non-empty for ImportOutput.
    if (lines.isEmpty() && !file.entries.empty())
        return;
    // No faults and no entries means the file held nothing to post, which is still a refusal.
    if (lines.isEmpty())
        throw CommandError(QStringLiteral("The file \"%1\" holds no entries. Nothing was posted.")
                               .arg(path));
    throw CommandError(QStringLiteral("The file \"%1\" cannot be imported. Nothing was posted.\n")
                           .arg(path)
                       + lines.join(QLatin1Char('\n')));
}

QByteArray ImportOutput(const ImportFile& file, const ChargesPlan& plan, OutputFormat format,
                        bool posted)
{
    TableWriter table(QStringLiteral("entries"),
                      {{QStringLiteral("worked"), QStringLiteral("Worked")},
                       {QStringLiteral("client"), QStringLiteral("Client")},
                       {QStringLiteral("staff"), QStringLiteral("Staff or department")},
                       {QStringLiteral("minutes"), QStringLiteral("Minutes"), true},
                       {QStringLiteral("amount"), QStringLiteral("Amount"), true}},
                      format, false);
    // A row's cells are each about as long as its history record's fields.
    table.Reserve(plan.history.size());
    // Sums the minutes of every entry for the totals row.
    std::int64_t minutes = 0;
    QByteArray client, staff, number, amount;
    for (std::size_t i = 0; i < file.entries.size(); ++i) {
        const ChargeEntry& entry = file.entries[i];
        client = entry.client.toUtf8();
        staff = entry.staff.toUtf8();
        number.setNum(entry.minutes);
        amount.clear();
        // amounts pairs with entries by index, so the i-th entry's charge is amounts[i].
        AppendMoneyText(&amount, plan.amounts[i].charge);
        const QByteArrayView cells[] = {entry.worked, client, staff, number, amount};
        // The entry's index is the row's key.
        table.Row(qint64(i), cells);
        minutes += entry.minutes;
    }
    // The total outstanding after the last entry. Its difference from the old total is what the
    // import adds: an old total of 100.00 and a final one of 250.00 give 150.00. When
    // SubtractMoney yields no value, the sum shown is a default Money.
    const Money total = plan.amounts.back().total;
    const Money sum = SubtractMoney(total, plan.oldTotal).value_or(Money{});
    // The totals row carries the summed minutes and the added amount beneath the columns they
    // total.
    QByteArray out = table.Finish(TableTotal{QStringLiteral("total"), QStringLiteral("Total"), FormatMoney(sum),
                                             {QString(), QString(), QString(), QString::number(minutes)}});
    // The closing sentence goes to text only, so CSV and JSON output stays the table alone.
    if (format == OutputFormat::Text) {
        out += (posted ? QStringLiteral("Posted %1 charge(s); the total outstanding is %2.\n")
                       : QStringLiteral("Nothing was posted (a dry run): %1 charge(s) would make "
                                        "the total outstanding %2.\n"))
                   .arg(file.entries.size())
                   .arg(FormatMoney(total))
                   .toUtf8();
    }
    return out;
}
