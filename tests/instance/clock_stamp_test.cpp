// The clock stamp of the title and the two titles a running copy can bear.

#include "core/values/clock_stamp.h"
#include "core/values/global.h"

#include "support/test_registry.h"

#include <QtTest>

namespace {

// Moments in UTC: the stamp reads the fields as given, with no time-zone or
// daylight-saving shift in the way.
QDateTime At(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// Builds the window title the tests expect RunningCopyTitlesAt to make from kAppTitle: that fixed
// text, ten blanks, then the stamp.
QString Title(const QString& stamp)
{
    return QStringLiteral(" Tarvo Quillet v2.01") + QString(10, QLatin1Char(' ')) + stamp;
}

} // namespace

class ClockStampTest : public QObject {
    Q_OBJECT
private slots:
    // Each stamp reads weekday, two blanks, day with suffix, short month, two-digit year, three
    // blanks, then hour and minute.
    void stamp_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("stamp");
        // 17:46 reads 5:46: afternoon hours lose twelve and the hour takes no leading zero.
        QTest::newRow("worked example, afternoon") << At(2005, 2, 19, 17, 46)
                                                   << "Saturday  19th Feb 05   5:46";
        // Hour 0 is the one hour written with two digits, 00.
        QTest::newRow("worked example, after midnight") << At(2005, 1, 31, 0, 7)
                                                        << "Monday  31st Jan 05   00:07";
        // Suffixes; the one-digit days keep a single blank before the number.
        QTest::newRow("1st") << At(2005, 1, 1, 9, 30) << "Saturday  1st Jan 05   9:30";
        QTest::newRow("2nd") << At(2005, 1, 2, 9, 30) << "Sunday  2nd Jan 05   9:30";
        QTest::newRow("3rd") << At(2005, 1, 3, 9, 30) << "Monday  3rd Jan 05   9:30";
        // 11, 12 and 13 take th, unlike 1, 2, 3, 21, 22 and 23.
        QTest::newRow("11th") << At(2005, 1, 11, 9, 30) << "Tuesday  11th Jan 05   9:30";
        QTest::newRow("12th") << At(2005, 1, 12, 9, 30) << "Wednesday  12th Jan 05   9:30";
        QTest::newRow("13th") << At(2005, 1, 13, 9, 30) << "Thursday  13th Jan 05   9:30";
        QTest::newRow("21st") << At(2005, 1, 21, 9, 30) << "Friday  21st Jan 05   9:30";
        QTest::newRow("22nd") << At(2005, 1, 22, 9, 30) << "Saturday  22nd Jan 05   9:30";
        QTest::newRow("23rd") << At(2005, 1, 23, 9, 30) << "Sunday  23rd Jan 05   9:30";
        QTest::newRow("31st") << At(2005, 1, 31, 9, 30) << "Monday  31st Jan 05   9:30";
        // The minutes keep two digits, 05, while the hour 8 has one.
        QTest::newRow("5th, one digit") << At(2009, 7, 5, 8, 5) << "Sunday  5th Jul 09   8:05";
        // Hours: 0 reads "00", 12 stays, 13 and 23 lose twelve; no AM/PM.
        QTest::newRow("hour 0") << At(2005, 12, 25, 0, 0) << "Sunday  25th Dec 05   00:00";
        QTest::newRow("hour 12") << At(2005, 12, 25, 12, 0) << "Sunday  25th Dec 05   12:00";
        QTest::newRow("hour 13") << At(2005, 12, 25, 13, 5) << "Sunday  25th Dec 05   1:05";
        QTest::newRow("hour 23") << At(2005, 12, 25, 23, 59) << "Sunday  25th Dec 05   11:59";
        QTest::newRow("seconds ignored") << At(2005, 12, 25, 10, 59, 59)
                                         << "Sunday  25th Dec 05   10:59";
        // The year keeps its last two digits, so 2000 reads 00.
        QTest::newRow("year 2000") << At(2000, 3, 5, 14, 0) << "Sunday  5th Mar 00   2:00";
        QTest::newRow("leap day") << At(2024, 2, 29, 6, 1) << "Thursday  29th Feb 24   6:01";
    }
    void stamp()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, stamp);
        QCOMPARE(ClockStamp(moment), stamp);
    }

    // An invalid QDateTime gives an empty stamp.
    void invalidMomentGivesNoStamp() { QCOMPARE(ClockStamp(QDateTime()), QString()); }

    // The stamp with no argument is taken between two stamps of the current local time, so it must
    // match one of them even if the minute turns in between.
    void presentStampReadsLocalTime()
    {
        const QString before = ClockStamp(QDateTime::currentDateTime());
        const QString present = ClockStamp();
        const QString after = ClockStamp(QDateTime::currentDateTime());
        QVERIFY2(present == before || present == after, qPrintable(present));
    }

    // The title of the minute before is the stamp of the moment one minute
    // back, also where the hour field changes width and at midnight.
    void runningCopyTitles_data()
    {
        // Each row gives a moment, the stamp for it, and the stamp one minute earlier.
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("present");
        QTest::addColumn<QString>("earlier");
        QTest::newRow("ordinary minute") << At(2005, 2, 19, 17, 46, 30)
                                         << "Saturday  19th Feb 05   5:46"
                                         << "Saturday  19th Feb 05   5:45";
        QTest::newRow("10 gives 09") << At(2005, 2, 19, 17, 10) << "Saturday  19th Feb 05   5:10"
                                     << "Saturday  19th Feb 05   5:09";
        QTest::newRow("01 gives 00") << At(2005, 2, 19, 17, 1) << "Saturday  19th Feb 05   5:01"
                                     << "Saturday  19th Feb 05   5:00";
        QTest::newRow("6:00") << At(2005, 2, 19, 6, 0) << "Saturday  19th Feb 05   6:00"
                              << "Saturday  19th Feb 05   5:59";
        QTest::newRow("12:00") << At(2005, 2, 19, 12, 0) << "Saturday  19th Feb 05   12:00"
                               << "Saturday  19th Feb 05   11:59";
        // One minute before 1:00 is hour 0, so the earlier title reads 00:59.
        QTest::newRow("1:00") << At(2005, 2, 19, 1, 0) << "Saturday  19th Feb 05   1:00"
                              << "Saturday  19th Feb 05   00:59";
        // 13:00 reads 1:00, and one minute earlier is in hour 12, which stays 12: 12:59.
        QTest::newRow("13:00") << At(2005, 2, 19, 13, 0) << "Saturday  19th Feb 05   1:00"
                               << "Saturday  19th Feb 05   12:59";
        QTest::newRow("10:00") << At(2005, 2, 19, 10, 0) << "Saturday  19th Feb 05   10:00"
                               << "Saturday  19th Feb 05   9:59";
        // 22:00 reads 10:00 and 21:59 reads 9:59, so the hour field loses a digit.
        QTest::newRow("22:00") << At(2005, 2, 19, 22, 0) << "Saturday  19th Feb 05   10:00"
                               << "Saturday  19th Feb 05   9:59";
        // Midnight of 1 March 2005 steps back to 28 February, as 2005 is not a leap year.
        QTest::newRow("midnight") << At(2005, 3, 1, 0, 0) << "Tuesday  1st Mar 05   00:00"
                                  << "Monday  28th Feb 05   11:59";
        // One second past the new year still reads 00:00, and a minute back crosses into the year
        // before, 05.
        QTest::newRow("new year") << At(2006, 1, 1, 0, 0, 1) << "Sunday  1st Jan 06   00:00"
                                  << "Saturday  31st Dec 05   11:59";
    }
    void runningCopyTitles()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, present);
        QFETCH(QString, earlier);
        // Both titles are built from kAppTitle and compared whole, blanks included.
        const RunningCopyTitles titles = RunningCopyTitlesAt(kAppTitle, moment);
        QCOMPARE(titles.present, Title(present));
        QCOMPARE(titles.earlier, Title(earlier));
    }
};

FENDREL_TEST(ClockStampTest)

#include "clock_stamp_test.moc"
