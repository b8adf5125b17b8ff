/*
 * Reads the bytes of a Timewarrior export into import entries. IsJsonArray lets the caller choose
 * this reader over CSV. ReadTimewImport parses the whole array and checks each interval's start,
 * end and the two prefixed tags. A sound interval's length then goes through ImportMinutes to
 * become its minutes. Every fault of an interval is gathered, not only the first, each keyed by
 * its position from 1. An interval with any fault adds no entry, so `entries` and `places` grow
 * together.
 */
#include "cli/import_timew.h"

#include "core/values/history_line.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QTimeZone>

namespace {

// "20261201T090000Z" as a UTC moment; invalid for anything else.
QDateTime TimewMoment(const QString& text)
{
    // The shape is checked exactly, digits everywhere but the T and Z. QDate and QTime then refuse
    // out-of-range parts, so a month of 13 or an hour of 24 gives an invalid moment.
    if (text.size() != 16 || text[8] != QLatin1Char('T') || text[15] != QLatin1Char('Z'))
        return {};
    for (int i = 0; i < 15; ++i)
        if (i != 8 && (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9')))
            return {};
    const auto number = [&](int at, int length) { return QStringView(text).mid(at, length).toInt(); };
    const QDate date(number(0, 4), number(4, 2), number(6, 2));
    const QTime time(number(9, 2), number(11, 2), number(13, 2));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, QTimeZone::utc());
}

// The one tag that begins with `prefix`, the prefix taken off; empty with a
// fault when there is none or more than one.
QString TaggedName(const QJsonArray& tags, const QString& prefix, QString* why)
{
    // Tags that are not strings are passed over; a duplicate matching tag still counts twice.
    QStringList names;
    for (const QJsonValue& tag : tags)
        if (tag.isString() && tag.toString().startsWith(prefix))
            names.append(tag.toString().mid(prefix.size()));
    if (names.size() == 1)
        return names.front();
    *why = names.isEmpty() ? QStringLiteral("no tag begins with \"%1\"").arg(prefix)
                           : QStringLiteral("%1 tags begin with \"%2\"").arg(names.size()).arg(prefix);
    return {};
}

} // namespace

bool IsJsonArray(const QByteArray& bytes)
{
    // Only space, tab, CR and LF are skipped. Any other first byte, a byte-order mark among them,
    // sends the file to the CSV reader; empty bytes are not an array.
    for (const char c : bytes) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return c == '[';
    }
    return false;
}

ImportFile ReadTimewImport(const QByteArray& bytes, const QString& clientTag,
                           const QString& staffTag)
{
    ImportFile file;
    file.json = true;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        // Place 0: the fault belongs to no interval.
        file.faults.push_back({0, QString(),
                               QStringLiteral("the file is not a JSON array (%1 at byte %2)")
                                   .arg(error.errorString())
                                   .arg(error.offset)});
        return file;
    }
    const QJsonArray intervals = document.array();
    for (qsizetype i = 0; i < intervals.size(); ++i) {
        const int place = static_cast<int>(i + 1);
        // The count of faults before this interval tells whether it added any.
        const std::size_t before = file.faults.size();
        const auto fault = [&](const char* field, const QString& why) {
            file.faults.push_back({place, QLatin1String(field), why});
        };
        // A value that is not an object reads as an empty object, so it is refused here before any
        // field is looked at.
        const QJsonObject interval = intervals[i].toObject();
        if (!intervals[i].isObject()) {
            fault("", QStringLiteral("not an interval"));
            continue;
        }
        const QDateTime start = TimewMoment(interval.value(QLatin1String("start")).toString());
        if (!start.isValid())
            fault("start", QStringLiteral("no time as YYYYMMDDTHHMMSSZ"));
        QDateTime end;
        if (!interval.contains(QLatin1String("end"))) {
            fault("end", QStringLiteral("the interval is still running"));
        } else {
            end = TimewMoment(interval.value(QLatin1String("end")).toString());
            if (!end.isValid())
                fault("end", QStringLiteral("no time as YYYYMMDDTHHMMSSZ"));
            else if (start.isValid() && end < start)
                fault("end", QStringLiteral("the interval ends before it starts"));
        }
        const QJsonArray tags = interval.value(QLatin1String("tags")).toArray();
        QString why;
        const QString client = TaggedName(tags, clientTag, &why);
        if (!why.isEmpty())
            fault("tags", why);
        why.clear();
        const QString staff = TaggedName(tags, staffTag, &why);
        if (!why.isEmpty())
            fault("tags", why);
        if (file.faults.size() != before)
            continue;
        // Whole minutes, half a minute rounded up, as time is billed.
        const qint64 seconds = start.secsTo(end);
        ImportFault range;
        const std::optional<std::int64_t> minutes =
            ImportMinutes(QString(), QString::number((seconds + 30) / 60), &range);
        if (!minutes) {
            fault("end", QStringLiteral("the interval is longer than 9999 minutes"));
            continue;
        }
        file.entries.push_back({client, staff, *minutes, HistoryTime(start.toLocalTime()).toLatin1()});
        file.places.push_back(place);
    }
    return file;
}
