/*
 * Turns a HistoryLine into one CSV record of the monthly history files, and names those files.
 * AppendHistoryRecord writes time, action, client, staff, minutes, amount, charges and total
 * separated by commas, then the worked field if there is one, and ends the record with CRLF.
 * HistoryRecord does the same into a fresh buffer. An absent optional value leaves its field
 * empty.
 */
#include "core/values/history_line.h"

#include "core/values/data_name.h"
#include "core/values/layouts.h"

#include <charconv>
#include <cstdlib>
#include <iterator>

namespace {

// Every enumerator returns its own name, so the empty string after the switch is reached only for
// a value outside the enumeration.
const char* ActionName(HistoryAction action)
{
    switch (action) {
    case HistoryAction::Post:
        return "post";
    case HistoryAction::AddClient:
        return "add-client";
    case HistoryAction::ResetClient:
        return "reset-client";
    case HistoryAction::DeleteClient:
        return "delete-client";
    case HistoryAction::AddRate:
        return "add-rate";
    case HistoryAction::ChangeRate:
        return "change-rate";
    case HistoryAction::DeleteRate:
        return "delete-rate";
    case HistoryAction::Recalculate:
        return "recalculate";
    case HistoryAction::RestoreClient:
        return "restore-client";
    case HistoryAction::Repair:
        return "repair";
    }
    return "";
}

// Quoted only when it must be (RFC 4180): a comma, a quote or a line break.
void AppendField(QByteArray& out, const QString& text)
{
    // At the first character that is non-ASCII, a comma, a quote or a line break, the whole text
    // goes through UTF-8: "Café" is written unquoted, "Smith, J" is wrapped in quotes, and any
    // quote inside is doubled.
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code < 0x80 && code != ',' && code != '"' && code != '\r' && code != '\n')
            continue;
        QByteArray bytes = text.toUtf8();
        if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\r')
            && !bytes.contains('\n')) {
            out += bytes;
            return;
        }
        bytes.replace("\"", "\"\"");
        out += '"' + bytes + '"';
        return;
    }
    // Plain ASCII: each character is its byte.
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char* to = out.data() + at;
    for (const QChar c : text)
        *to++ = static_cast<char>(c.unicode());
}

// Two places, never "-0.00": a value of the files cut to cents that reads
// as zero is zero.
void AppendAmount(QByteArray& out, const std::optional<Money>& value)
{
    if (!value)
        return;
    if (value->units < 0 && value->units > -100)
        out += "0.00";
    else
        AppendMoneyText(&out, *value);
}

} // namespace

// The amount is the change: the new sum minus the first money value that FirstMoneyOf reads from
// the old content. For example, "Smith.dat" with old value 120.00 and new sum 150.00 gives client
// "Smith", amount 30.00 and charges 150.00.
HistoryLine RecalculationLine(const QString& fileName, const QByteArray& oldContent, Money newSum)
{
    const Money old = FirstMoneyOf(oldContent);
    HistoryLine line;
    line.action = HistoryAction::Recalculate;
    // A name of four characters or fewer is shown nowhere: its file name stands for it.
    line.client = DisplayNameOf(fileName).value_or(fileName);
    line.amount = SubtractMoney(newSum, old);
    line.charges = newSum;
    return line;
}

QByteArray HistoryActionName(HistoryAction action)
{
    return ActionName(action);
}

QString HistoryFileFor(const QString& dataFolder, const QDateTime& moment)
{
    const QDate date = moment.date();
    // The year as a name can hold it, even from a clock set far wrong.
    return dataFolder + kHistoryFolder
         + QStringLiteral("%1-%2.csv")
               .arg(std::abs(date.year()), 4, 10, QLatin1Char('0'))
               .arg(date.month(), 2, 10, QLatin1Char('0'));
}

// For example, "2024-03.csv" passes, "12024-03.csv" passes as well (HistoryFileFor gives
// five-digit years for far dates), and "2024-3x.csv" fails on the last month character.
bool IsHistoryFileName(const QByteArray& name)
{
    // At least "YYYY-MM.csv": digits, a dash, two digits.
    if (name.size() < 11 || !name.endsWith(".csv"))
        return false;
    const QByteArray stem = name.chopped(4);
    const qsizetype dash = stem.size() - 3;
    for (qsizetype i = 0; i < stem.size(); ++i) {
        const char c = stem.at(i);
        if (i == dash ? c != '-' : (c < '0' || c > '9'))
            return false;
    }
    return true;
}

QString HistoryTime(const QDateTime& moment)
{
    // offsetFromUtc is in seconds, so -18000 gives 300 minutes, written "-05:00"; any leftover
    // seconds of the offset are dropped.
    const int offset = moment.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
         + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
         + QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QByteArray HistoryRecord(const QByteArray& time, const HistoryLine& line)
{
    QByteArray out;
    AppendHistoryRecord(out, time, line);
    return out;
}

void AppendHistoryRecord(QByteArray& out, QByteArrayView time, const HistoryLine& line)
{
    out += time;
    out += ',';
    out += ActionName(line.action);
    out += ',';
    AppendField(out, line.client);
    out += ',';
    AppendField(out, line.staff);
    out += ',';
    // Minutes are written as a plain decimal integer without padding.
    if (line.minutes) {
        char digits[24];
        const auto written = std::to_chars(std::begin(digits), std::end(digits), *line.minutes);
        out.append(digits, written.ptr - digits);
    }
    out += ',';
    AppendAmount(out, line.amount);
    out += ',';
    AppendAmount(out, line.charges);
    out += ',';
    AppendAmount(out, line.total);
    // The worked field is appended as it stands, without the quoting that client and staff
    // receive.
    if (!line.worked.isEmpty()) {
        out += ',';
        out += line.worked;
    }
    out += "\r\n";
}
