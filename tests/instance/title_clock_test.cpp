// The clock in the main window's title.

#include "core/values/clock_stamp.h"
#include "core/values/global.h"
#include "widgets/title_clock.h"

#include "support/test_registry.h"

#include <QTimer>
#include <QWidget>
#include <QtTest>

namespace {
// Expected window title for a given stamp: the fixed program title, ten blanks, then the stamp
// exactly as the clock returned it.
QString Title(const QString& stamp)
{
    return QStringLiteral(" Tarvo Quillet v2.01") + QString(10, QLatin1Char(' ')) + stamp;
}
} // namespace

class TitleClockTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs init before every test function, so each test starts from the same application
    // title.
    void init() { Global::AppTitle = kAppTitle; }

    void retitlesOnlyWhenTheStampChanges()
    {
        QWidget window;
        QString stamp = QStringLiteral("Saturday  19th Feb 05   5:46");
        // The lambda holds stamp by reference, so assigning stamp later changes what the next Tick
        // reads.
        auto* clock = new TitleClock(&window, [&stamp] { return stamp; });
        QCOMPARE(TitleClock::Of(&window), clock);
        QCOMPARE(clock->Timerclock->objectName(), QStringLiteral("Timerclock"));
        QCOMPARE(clock->Timerclock->interval(), 2000);
        QVERIFY(clock->Timerclock->isActive());
        QVERIFY(clock->LastStamp.isEmpty());

        clock->Tick();
        QCOMPARE(window.windowTitle(), Title(stamp));
        QCOMPARE(clock->LastStamp, stamp);

        // Same stamp: the title is left as it is, whatever it reads.
        window.setWindowTitle(QStringLiteral("other"));
        // With an unchanged stamp, Tick leaves the title alone, so the hand-set "other" must
        // survive.
        clock->Tick();
        QCOMPARE(window.windowTitle(), QStringLiteral("other"));

        stamp = QStringLiteral("Saturday  19th Feb 05   5:47");
        clock->Tick();
        QCOMPARE(window.windowTitle(), Title(stamp));
        QCOMPARE(clock->LastStamp, stamp);
    }

    void ticksByItselfWhileMinimised()
    {
        QWidget window;
        window.showMinimized();
        QString stamp = QStringLiteral("first");
        new TitleClock(&window, [&stamp] { return stamp; });
        // The 5000 ms wait covers more than two 2000 ms intervals, so the timer must retitle the
        // window without any manual Tick.
        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), Title(QStringLiteral("first")), 5000);
        stamp = QStringLiteral("second");
        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), Title(QStringLiteral("second")), 5000);
        QVERIFY(window.isMinimized());
    }

    void readsThePresentClockByDefault()
    {
        QWidget window;
        auto* clock = new TitleClock(&window);
        // Reading the stamp before and after Tick brackets the clock's own read, so a minute
        // rolling over mid-Tick still passes.
        const QString before = ClockStamp();
        clock->Tick();
        const QString after = ClockStamp();
        QVERIFY2(clock->LastStamp == before || clock->LastStamp == after,
                 qPrintable(clock->LastStamp));
        QCOMPARE(window.windowTitle(), Title(clock->LastStamp));
    }
};

FENDREL_TEST(TitleClockTest)

#include "title_clock_test.moc"
