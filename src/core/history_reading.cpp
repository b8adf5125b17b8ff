/*
 * Reads the history file's bytes back into rows. ParseHistory splits them into records ended by CR
 * LF, whose fields are separated by commas and may be quoted to hold commas, doubled quotes and
 * line breaks. RowOf turns each record's eight fields into a HistoryRow, using ParseTime,
 * HistoryActionNamed, ParseMinutes and ParseHistoryAmount. A record that breaks the quoting rules,
 * lacks its CR LF or has a field that does not read is not kept: its first line number goes to
 * damagedLines and reading resumes on the next line.
 */
#include "core/history_reading.h"

#include <QList>

namespace {

// HistoryActionNamed tries these in this order, so a name that matches none of them makes the row
// damaged.
constexpr HistoryAction kActions[] = {
    HistoryAction::Post,        HistoryAction::AddClient,  HistoryAction::ResetClient,
    HistoryAction::DeleteClient, HistoryAction::AddRate,   HistoryAction::ChangeRate,
    HistoryAction::DeleteRate,  HistoryAction::Recalculate,
};

constexpr int kFields = 8;

bool AllDigits(const QByteArray& text)
{
    // Empty text is not digits, so both "" and a lone "-" are refused by the callers.
    if (text.isEmpty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::optional<std::int64_t> ParseMinutes(const QByteArray& text)
{
    const bool negative = text.startsWith('-');
    const QByteArray digits = negative ? text.mid(1) : text;
    // At most 18 digits keeps the value below the signed 64-bit limit, so toLongLong cannot
    // overflow.
    if (!AllDigits(digits) || digits.size() > 18)
        return std::nullopt;
    const std::int64_t value = digits.toLongLong();
    return negative ? -value : value;
}

struct Moment {
    QDate date;
    qint64 utcSeconds;
};

// "2026-12-17T10:45:12+01:00", exactly as HistoryTime writes it.
std::optional<Moment> ParseTime(const QByteArray& text)
{
    // The checks are by fixed position: a four-digit year, then two digits each for month, day,
    // hour, minute, second, offset hours and offset minutes, with the separators checked in
    // between.
    if (text.size() != 25 || text.at(4) != '-' || text.at(7) != '-' || text.at(10) != 'T'
        || text.at(13) != ':' || text.at(16) != ':' || (text.at(19) != '+' && text.at(19) != '-')
        || text.at(22) != ':')
        return std::nullopt;
    for (const int at : {0, 5, 8, 11, 14, 17, 20, 23})
        if (!AllDigits(text.mid(at, at == 0 ? 4 : 2)))
            return std::nullopt;
    const auto number = [&](int at, int size) { return text.mid(at, size).toInt(); };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    // The offset is in seconds and carries its sign: "+01:00" gives 3600, which is subtracted so
    // that utcSeconds counts UTC.
    const int offset = (number(20, 2) * 60 + number(23, 2)) * 60 * (text.at(19) == '-' ? -1 : 1);
    // QDate and QTime refuse impossible values such as a 13th month or a 25th hour; the offset is
    // no time of day, so its fields are checked here by hand.
    if (!date.isValid() || !time.isValid() || number(23, 2) >= 60 || number(20, 2) > 23)
        return std::nullopt;
    // The Julian day number of the Unix epoch: days since it times 86400, plus the seconds of the
    // day, give Unix seconds.
    constexpr qint64 kJulianDayOf1970 = 2440588;
    return Moment{date, (date.toJulianDay() - kJulianDayOf1970) * 86400
                            + time.msecsSinceStartOfDay() / 1000 - offset};
}

// There are three outcomes: an empty field gives an engaged outer optional with no amount,
// readable text gives it holding the Money, and unreadable text gives nullopt so that RowOf marks
// the row damaged.
std::optional<std::optional<Money>> OptionalAmount(const QByteArray& text)
{
    if (text.isEmpty())
        return std::optional<Money>();
    const std::optional<Money> value = ParseHistoryAmount(text);
    if (!value)
        return std::nullopt;
    return value;
}

// One record's fields as HistoryRecord writes them; nullopt when a field
// does not read.
std::optional<HistoryRow> RowOf(const QList<QByteArray>& fields)
{
    if (fields.size() != kFields)
        return std::nullopt;
    HistoryRow row;
    const std::optional<Moment> moment = ParseTime(fields[0]);
    const std::optional<HistoryAction> action = HistoryActionNamed(fields[1]);
    if (!moment || !action)
        return std::nullopt;
    row.time = QString::fromLatin1(fields[0]);
    row.date = moment->date;
    row.utcSeconds = moment->utcSeconds;
    row.line.action = *action;
    row.line.client = QString::fromUtf8(fields[2]);
    row.line.staff = QString::fromUtf8(fields[3]);
    // An empty minutes field leaves minutes unset; a non-empty one must parse, or the row is
    // damaged.
    if (!fields[4].isEmpty()) {
        row.line.minutes = ParseMinutes(fields[4]);
        if (!row.line.minutes)
            return std::nullopt;
    }
    const auto amount = OptionalAmount(fields[5]);
    const auto charges = OptionalAmount(fields[6]);
    // Unlike amount and charges, total may not be empty.
    const std::optional<Money> total = ParseHistoryAmount(fields[7]);
    if (!amount || !charges || !total)
        return std::nullopt;
    row.line.amount = *amount;
    row.line.charges = *charges;
    row.line.total = *total;
    return row;
}

} // namespace

std::optional<HistoryAction> HistoryActionNamed(const QByteArray& name)
{
    for (const HistoryAction action : kActions)
        if (HistoryActionName(action) == name)
            return action;
    return std::nullopt;
}

// Accepts an optional '-', at least one whole digit, a '.' and exactly two digits: "-12.34" gives
// 1234 cents, scaled to Money units by kUnitsPerWhole / 100 and then negated. "1.5" fails, since
// its point is not third from the end. At most 15 whole digits keeps the cents within 64 bits.
std::optional<Money> ParseHistoryAmount(const QByteArray& text)
{
    const bool negative = text.startsWith('-');
    const QByteArray digits = negative ? text.mid(1) : text;
    const qsizetype point = digits.size() - 3;
    if (point < 1 || digits.at(point) != '.' || !AllDigits(digits.left(point))
        || !AllDigits(digits.mid(point + 1)) || point > 15)
        return std::nullopt;
    const std::int64_t cents = digits.left(point).toLongLong() * 100 + digits.mid(point + 1).toLongLong();
    const std::int64_t units = cents * (Money::kUnitsPerWhole / 100);
    return Money::FromUnits(negative ? -units : units);
}

HistoryFileContent ParseHistory(const QByteArray& bytes)
{
    HistoryFileContent content;
    const qsizetype size = bytes.size();
    qsizetype at = 0;
    int line = 1;
    while (at < size) {
        const int first = line;
        const qsizetype start = at;
        QList<QByteArray> fields;
        QByteArray field;
        bool sound = true;
        bool ended = false; // by CR LF
        bool quoted = false;
        bool wasQuoted = false;
        // One record: up to its CR LF outside quotes, or the next line
        // break at all when it breaks the rules, so that one cut line
        // costs no more than itself.
        while (at < size) {
            const char c = bytes.at(at);
            // Inside quotes every byte, line breaks included, belongs to the field; a doubled
            // quote stands for one quote, and a single one ends the quoting.
            if (quoted) {
                if (c == '"') {
                    if (at + 1 < size && bytes.at(at + 1) == '"') {
                        field += '"';
                        at += 2;
                        continue;
                    }
                    quoted = false;
                } else {
                    if (c == '\n')
                        ++line;
                    field += c;
                }
                ++at;
                continue;
            }
            if (c == '\n') {
                // A line end that is not CR LF.
                sound = false;
                ++at;
                ++line;
                break;
            }
            // A CR that is not followed by LF stays out of the field but spoils the record.
            if (c == '\r') {
                if (at + 1 < size && bytes.at(at + 1) == '\n') {
                    at += 2;
                    ++line;
                    ended = true;
                    break;
                }
                sound = false;
            } else if (c == ',') {
                fields.append(field);
                field.clear();
                wasQuoted = false;
            } else if (c == '"') {
                // A quote may open a field only at its start; a quote after text, or a second
                // quoted part in the same field, spoils the record.
                if (!field.isEmpty() || wasQuoted)
                    sound = false;
                quoted = true;
                wasQuoted = true;
            } else {
                if (wasQuoted)
                    sound = false; // text after a closing quote
                field += c;
            }
            ++at;
        }
        fields.append(field);
        if (quoted) {
            // A quote opened and never closed: the file was cut inside it.
            sound = false;
        }
        // Only the first record, and only when the bytes begin with the header text, is taken as
        // the header and skipped.
        if (first == 1 && ended && sound && bytes.startsWith(kHistoryHeader))
            continue;
        std::optional<HistoryRow> row;
        if (sound && ended)
            row = RowOf(fields);
        if (!row) {
            // Read on from the next line: a quote opened on a cut line
            // takes no sound record with it.
            content.damagedLines.push_back(first);
            const qsizetype end = bytes.indexOf('\n', start);
            at = end < 0 ? size : end + 1;
            line = first + 1;
            continue;
        }
        // lineNumber is the record's first line; quoted line breaks can make a record span more
        // lines than one.
        row->lineNumber = first;
        content.rows.push_back(std::move(*row));
    }
    return content;
}
