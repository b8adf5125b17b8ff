#include "cli/import_csv.h"

#include "cli/worked_times.h"
#include "core/values/ansi_text.h"
#include "core/values/history_line.h"

#include <QDate>
#include <QStringDecoder>
#include <QStringList>
#include <QTime>

#include <deque>

namespace {

// The fields of the records, in one list; a quoted field's text, its
// doubled quotes made single, stands in `own`, any other in the file's bytes.
struct CsvFields {
    std::vector<QByteArrayView> fields;
    std::deque<QByteArray> own;
};

struct CsvRecord {
    int line = 0; // where it begins, from 1
    std::size_t first = 0; // its first field in CsvFields::fields
    std::size_t count = 0;
};

// The records of RFC 4180 text in UTF-8; stops at the first record that
// breaks its rules (a quote never closed, text after a closing quote), with
// the fault. The bytes a field is split at are ASCII, never part of a
// character of more bytes.
std::vector<CsvRecord> SplitRecords(QByteArrayView text, CsvFields* out, ImportFault* fault)
{
    std::vector<CsvRecord> records;
    out->fields.reserve(static_cast<std::size_t>(text.size() / 8));
    const qsizetype n = text.size();
    const auto endsLine = [&](qsizetype at) {
        return text[at] == '\n' || (text[at] == '\r' && at + 1 < n && text[at + 1] == '\n');
    };
    qsizetype at = 0;
    int line = 1;
    while (at < n) {
        CsvRecord record{line, out->fields.size(), 0};
        for (;;) {
            if (text[at] == '"') {
                const int opened = line;
                QByteArray field;
                for (++at;; ++at) {
                    if (at >= n) {
                        *fault = {opened, QString(), QStringLiteral("a quote is never closed")};
                        return records;
                    }
                    if (text[at] == '"') {
                        if (at + 1 < n && text[at + 1] == '"') {
                            field += '"';
                            ++at;
                            continue;
                        }
                        ++at;
                        break;
                    }
                    if (text[at] == '\n')
                        ++line;
                    field += text[at];
                }
                if (at < n && text[at] != ',' && !endsLine(at)) {
                    *fault = {line, QString(), QStringLiteral("text follows a closing quote")};
                    return records;
                }
                out->own.push_back(std::move(field));
                out->fields.push_back(out->own.back());
            } else {
                const qsizetype begin = at;
                while (at < n && text[at] != ',' && !endsLine(at))
                    ++at;
                out->fields.push_back(text.sliced(begin, at - begin));
            }
            ++record.count;
            if (at < n && text[at] == ',') {
                ++at;
                continue;
            }
            at += at < n && text[at] == '\r' ? 2 : 1;
            ++line;
            break;
        }
        // A blank line is no record.
        if (record.count > 1 || !out->fields[record.first].isEmpty())
            records.push_back(record);
        else
            out->fields.pop_back();
    }
    return records;
}

const char* const kColumns[] = {"date", "time", "datetime", "client", "staff", "hours", "minutes"};
enum Column { Date, Time, DateTime, Client, Staff, Hours, Minutes, ColumnCount };

// One record's cells; a column the record does not reach is empty.
class Cells {
public:
    Cells(const CsvFields& fields, const CsvRecord& record) : fields_(fields), record_(record) {}
    QByteArrayView At(int index) const
    {
        return index >= 0 && static_cast<std::size_t>(index) < record_.count
                 ? fields_.fields[record_.first + static_cast<std::size_t>(index)]
                 : QByteArrayView();
    }
    QString Text(int index) const { return QString::fromUtf8(At(index)); }
    int Line() const { return record_.line; }

private:
    const CsvFields& fields_;
    const CsvRecord& record_;
};

// Where each known column stands in the header (-1: not there).
std::vector<int> ColumnsOf(const Cells& header, std::size_t count, std::vector<ImportFault>* faults)
{
    std::vector<int> at(ColumnCount, -1);
    for (int i = 0; static_cast<std::size_t>(i) < count; ++i) {
        const QString name = header.Text(i).trimmed().toLower();
        for (int column = 0; column < ColumnCount; ++column) {
            if (name != QLatin1String(kColumns[column]))
                continue;
            if (at[column] >= 0)
                faults->push_back({header.Line(), name, QStringLiteral("the column stands twice")});
            at[column] = i;
        }
    }
    const auto missing = [&](const QString& field, const QString& why) {
        faults->push_back({header.Line(), field, why});
    };
    for (const int column : {Client, Staff, Minutes})
        if (at[column] < 0)
            missing(QLatin1String(kColumns[column]),
                    QStringLiteral("the column \"%1\" is missing").arg(QLatin1String(kColumns[column])));
    if (at[DateTime] < 0 && (at[Date] < 0 || at[Time] < 0))
        missing(at[Date] < 0 ? QStringLiteral("date") : QStringLiteral("time"),
                QStringLiteral("the columns \"date\" and \"time\", or \"datetime\", are missing"));
    return at;
}

// An ASCII cell without the blanks QString::trimmed takes off.
QByteArrayView TrimmedAscii(QByteArrayView cell)
{
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!cell.isEmpty() && blank(cell.front()))
        cell = cell.sliced(1);
    while (!cell.isEmpty() && blank(cell.back()))
        cell.chop(1);
    return cell;
}

// The number written by `count` digits at `at`; -1 when one is not a digit.
int DigitsAt(QByteArrayView text, qsizetype at, qsizetype count)
{
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// A day of the calendar written as exactly YYYY-MM-DD, read without Qt's
// parser; invalid for anything else, which is left to it.
QDate PlainDate(QByteArrayView text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return {};
    const int year = DigitsAt(text, 0, 4);
    const int month = DigitsAt(text, 5, 2);
    const int day = DigitsAt(text, 8, 2);
    if (year < 1 || month < 0 || day < 0)
        return {};
    return QDate(year, month, day);
}

// A time of the day written as exactly HH:MM; invalid for anything else.
QTime PlainTime(QByteArrayView text)
{
    if (text.size() != 5 || text[2] != ':')
        return {};
    const int hour = DigitsAt(text, 0, 2);
    const int minute = DigitsAt(text, 3, 2);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return {};
    return QTime(hour, minute);
}

// When the work was done, as HistoryTime writes it; empty with a fault.
QByteArray WorkedOf(const Cells& cells, const std::vector<int>& at, WorkedTimes& times,
                    std::vector<ImportFault>* faults)
{
    const int line = cells.Line();
    if (at[DateTime] >= 0) {
        const QString text = cells.Text(at[DateTime]).trimmed();
        const QDateTime value = QDateTime::fromString(text, Qt::ISODate);
        const bool written = text.size() >= 16 && text[10] == QLatin1Char('T');
        if (value.isValid() && written)
            return HistoryTime(value.toLocalTime()).toLatin1();
        // Well written as a time of UTC, it is one the local clocks skip.
        const bool skipped =
            written && QDateTime::fromString(text + QLatin1Char('Z'), Qt::ISODate).isValid();
        faults->push_back({line, QStringLiteral("datetime"),
                           skipped ? QStringLiteral("\"%1\" is not a time of this computer's time "
                                                    "zone: its clocks skip it")
                                         .arg(text)
                                   : QStringLiteral("\"%1\" is not a time as YYYY-MM-DDTHH:MM")
                                         .arg(text)});
        return {};
    }
    const QByteArrayView dateCell = cells.At(at[Date]);
    const QByteArrayView timeCell = cells.At(at[Time]);
    // A time the clocks skip names no moment: guessing one would bill the
    // work at an hour nobody lived.
    const auto local = [&](QDate date, QTime time) {
        QByteArray text = times.Of(date, time);
        if (text.isEmpty())
            faults->push_back({line, QStringLiteral("time"),
                               QStringLiteral("\"%1\" on %2 is not a time of this computer's "
                                              "time zone: its clocks skip it")
                                   .arg(time.toString(QStringLiteral("HH:mm")),
                                        date.toString(Qt::ISODate))});
        return text;
    };
    if (IsAscii(dateCell) && IsAscii(timeCell)) {
        const QDate date = PlainDate(TrimmedAscii(dateCell));
        const QTime time = PlainTime(TrimmedAscii(timeCell));
        if (date.isValid() && time.isValid())
            return local(date, time);
    }
    const QString dateText = QString::fromUtf8(dateCell).trimmed();
    const QString timeText = QString::fromUtf8(timeCell).trimmed();
    const QDate date = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(timeText, QStringLiteral("HH:mm"));
    if (!date.isValid() || dateText.size() != 10)
        faults->push_back({line, QStringLiteral("date"),
                           QStringLiteral("\"%1\" is not a date as YYYY-MM-DD").arg(dateText)});
    if (!time.isValid() || timeText.size() != 5)
        faults->push_back({line, QStringLiteral("time"),
                           QStringLiteral("\"%1\" is not a time as HH:MM").arg(timeText)});
    if (!date.isValid() || dateText.size() != 10 || !time.isValid() || timeText.size() != 5)
        return {};
    return local(date, time);
}

// A cell of digits alone of at most 9999, blanks around it allowed, read
// without QString; -1 for anything else, which ImportMinutes judges.
int PlainNumber(QByteArrayView cell)
{
    if (!IsAscii(cell))
        return -1;
    cell = TrimmedAscii(cell);
    if (cell.isEmpty())
        return -1;
    int value = 0;
    for (const char c : cell) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
        if (value > 9999)
            return -1;
    }
    return value;
}

// The minutes of an entry, as ImportMinutes reads them; nullopt with a fault.
std::optional<std::int64_t> MinutesOf(const Cells& cells, const std::vector<int>& at,
                                      std::vector<ImportFault>* faults)
{
    const QByteArrayView hoursCell = cells.At(at[Hours]);
    const QByteArrayView minutesCell = cells.At(at[Minutes]);
    const bool noHours = IsAscii(hoursCell) && TrimmedAscii(hoursCell).isEmpty();
    const int hours = noHours ? 0 : PlainNumber(hoursCell);
    const int minutes = PlainNumber(minutesCell);
    if (hours >= 0 && minutes >= 0)
        return std::int64_t(hours) * 60 + minutes;
    ImportFault fault;
    const std::optional<std::int64_t> total =
        ImportMinutes(cells.Text(at[Hours]), cells.Text(at[Minutes]), &fault);
    if (!total) {
        fault.place = cells.Line();
        faults->push_back(fault);
    }
    return total;
}

} // namespace

ImportFile ReadCsvImport(const QByteArray& bytes)
{
    ImportFile file;
    // A file of ASCII is its own text; any other is read as UTF-8 once (a
    // leading byte-order mark is dropped) and split as that text's bytes.
    QByteArray text = bytes;
    if (!IsAscii(bytes)) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString decoded = decoder(bytes);
        if (decoder.hasError()) {
            file.faults.push_back({1, QString(), QStringLiteral("the file is not UTF-8 text")});
            return file;
        }
        text = decoded.toUtf8();
    }
    ImportFault broken;
    CsvFields fields;
    const std::vector<CsvRecord> records = SplitRecords(text, &fields, &broken);
    if (records.empty() && broken.why.isEmpty()) {
        file.faults.push_back({1, QString(), QStringLiteral("the file has no header line")});
        return file;
    }
    std::vector<int> at;
    if (!records.empty())
        at = ColumnsOf(Cells(fields, records.front()), records.front().count, &file.faults);
    if (file.faults.empty()) {
        WorkedTimes times;
        file.entries.reserve(records.size());
        file.places.reserve(records.size());
        for (std::size_t i = 1; i < records.size(); ++i) {
            const Cells cells(fields, records[i]);
            const std::size_t before = file.faults.size();
            QByteArray worked = WorkedOf(cells, at, times, &file.faults);
            const std::optional<std::int64_t> minutes = MinutesOf(cells, at, &file.faults);
            if (file.faults.size() != before)
                continue;
            file.entries.push_back({cells.Text(at[Client]), cells.Text(at[Staff]), *minutes,
                                    std::move(worked)});
            file.places.push_back(cells.Line());
        }
    }
    if (!broken.why.isEmpty())
        file.faults.push_back(broken);
    return file;
}
