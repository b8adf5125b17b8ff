#include "cli/worked_times.h"

#include "core/values/history_line.h"

#include <QDateTime>

namespace {

// Where HistoryTime's text ("2026-12-17T10:45:12+01:00") holds the minutes.
constexpr qsizetype kMinutesAt = 14;

// An hour is plain when its first and last moments are the local times
// asked for and share one offset from UTC: no change of the clocks falls
// in it, so its minutes differ from its first in their digits alone.
bool IsPlainHour(QDate date, int hour, const QDateTime& first)
{
    const QTime end(hour, 59, 59, 999);
    const QDateTime last(date, end);
    return first.isValid() && last.isValid() && first.date() == date
        && first.time() == QTime(hour, 0) && last.date() == date
        && last.time() == end && first.offsetFromUtc() == last.offsetFromUtc();
}

} // namespace

QByteArray WorkedTimes::Of(QDate date, QTime time)
{
    const qint64 key = date.toJulianDay() * 24 + time.hour();
    auto found = hours_.find(key);
    if (found == hours_.end()) {
        const QDateTime first(date, QTime(time.hour(), 0));
        QByteArray text = HistoryTime(first).toLatin1();
        const bool plain = IsPlainHour(date, time.hour(), first) && text.size() == 25
                        && text[kMinutesAt - 1] == ':' && text[kMinutesAt + 2] == ':';
        found = hours_.insert(key, Hour{plain, std::move(text)});
    }
    if (!found->plain || time.second() != 0 || time.msec() != 0) {
        const QDateTime moment(date, time);
        return moment.isValid() ? HistoryTime(moment).toLatin1() : QByteArray();
    }
    QByteArray text = found->text;
    text[kMinutesAt] = static_cast<char>('0' + time.minute() / 10);
    text[kMinutesAt + 1] = static_cast<char>('0' + time.minute() % 10);
    return text;
}
