#include "cli/history_output.h"

#include "cli/history_lines.h"
#include "cli/read_commands.h"
#include "cli/table_writer.h"
#include "core/reading/history_reading.h"
#include "core/values/money.h"

#include <array>
#include <limits>

namespace {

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

} // namespace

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
