/*
 * Formats a moment as the main window's clock stamp (weekday, day with its English suffix, month
 * abbreviation, two-digit year and 12-hour time) and builds the titles around it;
 * RunningCopyTitlesAt stamps both the moment and the minute before it.
 */
#include "core/values/clock_stamp.h"

#include <array>

namespace {

const std::array<const char*, 7> kWeekdays = {
    "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

const std::array<const char*, 12> kMonths = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Days 11 to 13 fall to the default, so 21 gives "21st" while 12 gives "12th".
QString DaySuffix(int day)
{
    switch (day) {
    case 1: case 21: case 31: return QStringLiteral("st");
    case 2: case 22: return QStringLiteral("nd");
    case 3: case 23: return QStringLiteral("rd");
    default: return QStringLiteral("th");
    }
}

QString TimeText(const QTime& time)
{
    // Only hours above 12 drop by 12, so 12:05 stays "12:05" and 17:46 becomes "5:46".
    int hour = time.hour();
    if (hour > 12)
        hour -= 12;
    const QString minutes = QStringLiteral("%1").arg(time.minute(), 2, 10, QLatin1Char('0'));
    // The hour after midnight is written "00", not "0".
    const QString hourText = hour == 0 ? QStringLiteral("00") : QString::number(hour);
    return hourText + QLatin1Char(':') + minutes;
}

} // namespace

QString ClockStamp(const QDateTime& moment)
{
    if (!moment.isValid())
        return QString();
    const QDate date = moment.date();
    const int year = date.year() % 100;
    // dayOfWeek runs from 1 (Monday) to 7, so subtracting one indexes kWeekdays; the year 2005
    // leaves 5, which is padded to "05".
    return QString::fromLatin1(kWeekdays[static_cast<std::size_t>(date.dayOfWeek() - 1)])
         + QStringLiteral("  ") + QString::number(date.day()) + DaySuffix(date.day())
         + QLatin1Char(' ') + QString::fromLatin1(kMonths[static_cast<std::size_t>(date.month() - 1)])
         + QLatin1Char(' ') + QStringLiteral("%1").arg(year < 0 ? -year : year, 2, 10, QLatin1Char('0'))
         + QStringLiteral("   ") + TimeText(moment.time());
}

QString ClockStamp()
{
    return ClockStamp(QDateTime::currentDateTime());
}

QString WindowTitleWithStamp(const QString& appTitle, const QString& stamp)
{
    return appTitle + QString(10, QLatin1Char(' ')) + stamp;
}

RunningCopyTitles RunningCopyTitlesAt(const QString& appTitle, const QDateTime& moment)
{
    // The minute is taken off the whole moment rather than the time field, so it carries back
    // across days: 00:00 on the 1st gives "11:59" of the day before.
    return {WindowTitleWithStamp(appTitle, ClockStamp(moment)),
            WindowTitleWithStamp(appTitle, ClockStamp(moment.addSecs(-60)))};
}
