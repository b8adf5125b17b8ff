#include "cli/import_csv.h"

#include <QDate>
#include <QHash>
#include <QStringDecoder>
#include <QStringList>
#include <QTime>

namespace {

struct CsvRecord {
    int line = 0; // where it begins, from 1
    QStringList fields;
};

// The records of RFC 4180 text; stops at the first record that breaks its
// rules (a quote never closed, text after a closing quote), with the fault.
std::vector<CsvRecord> SplitRecords(const QString& text, ImportFault* fault)
{
    std::vector<CsvRecord> records;
    const qsizetype n = text.size();
    qsizetype at = 0;
    int line = 1;
    while (at < n) {
        CsvRecord record{line, {}};
        for (;;) {
            QString field;
            if (text[at] == QLatin1Char('"')) {
                const int opened = line;
                for (++at;; ++at) {
                    if (at >= n) {
                        *fault = {opened, QString(), QStringLiteral("a quote is never closed")};
                        return records;
                    }
                    if (text[at] == QLatin1Char('"')) {
                        if (at + 1 < n && text[at + 1] == QLatin1Char('"')) {
                            field += QLatin1Char('"');
                            ++at;
                            continue;
                        }
                        ++at;
                        break;
                    }
                    if (text[at] == QLatin1Char('\n'))
                        ++line;
                    field += text[at];
                }
                const bool ends = at >= n || text[at] == QLatin1Char(',') || text[at] == QLatin1Char('\n')
                               || (text[at] == QLatin1Char('\r') && at + 1 < n && text[at + 1] == QLatin1Char('\n'));
                if (!ends) {
                    *fault = {line, QString(), QStringLiteral("text follows a closing quote")};
                    return records;
                }
            } else {
                const qsizetype start = at;
                while (at < n && text[at] != QLatin1Char(',') && text[at] != QLatin1Char('\n')
                       && !(text[at] == QLatin1Char('\r') && at + 1 < n && text[at + 1] == QLatin1Char('\n')))
                    ++at;
                field = text.mid(start, at - start);
            }
            record.fields.append(field);
            if (at < n && text[at] == QLatin1Char(',')) {
                ++at;
                continue;
            }
            at += at < n && text[at] == QLatin1Char('\r') ? 2 : 1;
            ++line;
            break;
        }
        // A blank line is no record.
        if (record.fields.size() > 1 || !record.fields.front().isEmpty())
            records.push_back(std::move(record));
    }
    return records;
}

const char* const kColumns[] = {"date", "time", "datetime", "client", "staff", "hours", "minutes"};
enum Column { Date, Time, DateTime, Client, Staff, Hours, Minutes, ColumnCount };

// Where each known column stands in the header (-1: not there).
std::vector<int> ColumnsOf(const CsvRecord& header, std::vector<ImportFault>* faults)
{
    std::vector<int> at(ColumnCount, -1);
    for (int i = 0; i < header.fields.size(); ++i) {
        const QString name = header.fields[i].trimmed().toLower();
        for (int column = 0; column < ColumnCount; ++column) {
            if (name != QLatin1String(kColumns[column]))
                continue;
            if (at[column] >= 0)
                faults->push_back({header.line, name, QStringLiteral("the column stands twice")});
            at[column] = i;
        }
    }
    const auto missing = [&](const QString& field, const QString& why) {
        faults->push_back({header.line, field, why});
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

// When the work was done, as local time; invalid with a fault.
QDateTime WorkedOf(const CsvRecord& record, const std::vector<int>& at, std::vector<ImportFault>* faults)
{
    const auto cell = [&](Column column) { return record.fields.value(at[column]).trimmed(); };
    if (at[DateTime] >= 0) {
        const QString text = cell(DateTime);
        const QDateTime value = QDateTime::fromString(text, Qt::ISODate);
        if (value.isValid() && text.size() >= 16 && text[10] == QLatin1Char('T'))
            return value.toLocalTime();
        faults->push_back({record.line, QStringLiteral("datetime"),
                           QStringLiteral("\"%1\" is not a time as YYYY-MM-DDTHH:MM").arg(text)});
        return {};
    }
    const QString dateText = cell(Date);
    const QString timeText = cell(Time);
    const QDate date = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(timeText, QStringLiteral("HH:mm"));
    if (!date.isValid() || dateText.size() != 10)
        faults->push_back({record.line, QStringLiteral("date"),
                           QStringLiteral("\"%1\" is not a date as YYYY-MM-DD").arg(dateText)});
    if (!time.isValid() || timeText.size() != 5)
        faults->push_back({record.line, QStringLiteral("time"),
                           QStringLiteral("\"%1\" is not a time as HH:MM").arg(timeText)});
    if (!date.isValid() || dateText.size() != 10 || !time.isValid() || timeText.size() != 5)
        return {};
    return QDateTime(date, time);
}

} // namespace

ImportFile ReadCsvImport(const QByteArray& bytes)
{
    ImportFile file;
    QStringDecoder decoder(QStringDecoder::Utf8); // a leading byte-order mark is dropped
    const QString text = decoder(bytes);
    if (decoder.hasError()) {
        file.faults.push_back({1, QString(), QStringLiteral("the file is not UTF-8 text")});
        return file;
    }
    ImportFault broken;
    const std::vector<CsvRecord> records = SplitRecords(text, &broken);
    if (records.empty() && broken.why.isEmpty()) {
        file.faults.push_back({1, QString(), QStringLiteral("the file has no header line")});
        return file;
    }
    std::vector<int> at;
    if (!records.empty())
        at = ColumnsOf(records.front(), &file.faults);
    if (file.faults.empty()) {
        for (std::size_t i = 1; i < records.size(); ++i) {
            const CsvRecord& record = records[i];
            const std::size_t before = file.faults.size();
            const QDateTime worked = WorkedOf(record, at, &file.faults);
            ImportFault fault;
            const std::optional<std::int64_t> minutes = ImportMinutes(
                at[Hours] >= 0 ? record.fields.value(at[Hours]) : QString(),
                record.fields.value(at[Minutes]), &fault);
            if (!minutes) {
                fault.place = record.line;
                file.faults.push_back(fault);
            }
            if (file.faults.size() != before)
                continue;
            file.entries.push_back({record.fields.value(at[Client]), record.fields.value(at[Staff]),
                                    *minutes, worked});
            file.places.push_back(record.line);
        }
    }
    if (!broken.why.isEmpty())
        file.faults.push_back(broken);
    return file;
}
