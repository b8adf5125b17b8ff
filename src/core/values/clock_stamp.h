#pragma once
// The clock stamp of the main window's title ("Saturday  19th Feb 05   5:46")
// and the titles by which a running copy of the program is recognised.

#include <QDateTime>
#include <QString>

// The stamp of a moment, read from the moment's own date and time fields (a
// UTC moment gives the UTC reading). The hour is on a 12-hour clock without
// AM/PM; the hour after midnight reads "00". An invalid moment gives "".
QString ClockStamp(const QDateTime& moment);

// The stamp of the present moment in local time. The clock is read once, so
// the weekday, the date and the time always belong to the same moment.
QString ClockStamp();

// The main window's title: the program title, ten blanks, then the stamp.
QString WindowTitleWithStamp(const QString& appTitle, const QString& stamp);

// The two titles a running copy can bear at `moment`: the one of that minute,
// and the one of the minute before, for a copy whose clock has not yet ticked
// over. The earlier one is the stamp of the moment one minute back, so it is
// right across hours, midnight and the turn of the month or year.
struct RunningCopyTitles {
    QString present;
    QString earlier;
};
RunningCopyTitles RunningCopyTitlesAt(const QString& appTitle, const QDateTime& moment);
