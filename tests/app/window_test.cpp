// The main window's frame: fixed outer size, close box only, the panels at
// their places, centred.

#include "widgets/controls.h"
#include "app/edit.h"
#include "widgets/icon.h"
#include "widgets/message_box.h"
#include "app/totals_panel.h"
#include "listings/print_progress.h"
#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QScreen>
#include <QtTest>

class WindowTest : public QObject {
    Q_OBJECT
private slots:
    void fixedSizeAndTitleBar()
    {
        Edit edit;
        QCOMPARE(edit.minimumSize(), edit.maximumSize());
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QCOMPARE(edit.size(), QSize(632, 332)); // 9480 x 4980 twips
        const Qt::WindowFlags flags = edit.windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!edit.windowIcon().isNull());
    }

    void panelsAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("twips");
        QTest::newRow("ClientFrame") << "ClientFrame" << QRect(36, 36, 5160, 1416);
        QTest::newRow("StaffFrame") << "StaffFrame" << QRect(36, 1548, 5160, 1416);
        QTest::newRow("Picture1") << "Picture1" << QRect(36, 3060, 5160, 1848);
        QTest::newRow("TotalFrame") << "TotalFrame" << QRect(5256, 3060, 2028, 1848);
        QTest::newRow("Helpframe") << "Helpframe" << QRect(5256, 36, 4164, 2952);
        QTest::newRow("Picture3") << "Picture3" << QRect(7380, 3060, 2028, 1848);
        QTest::newRow("Holdfocus") << "Holdfocus" << QRect(8208, 6732, 516, 264);
        QTest::newRow("Label7") << "Label7" << QRect(72, 288, 1668, 264);
        QTest::newRow("Total") << "Total" << QRect(108, 576, 1776, 300);
    }
    void panelsAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, twips);
        Edit edit;
        auto* widget = edit.findChild<QWidget*>(name);
        QVERIFY(widget);
        QCOMPARE(widget->geometry(), PixelsOfTwips(twips));
    }

    void totalsPanelAndHelpColour()
    {
        Edit edit;
        QCOMPARE(edit.TotalFrame->Label7->text(), QStringLiteral("Total Outstanding"));
        QVERIFY(edit.TotalFrame->Label7->font().bold());
        QLabel* total = edit.TotalFrame->Total;
        QVERIFY(total->alignment() & Qt::AlignRight);
        QCOMPARE(total->frameShape(), QFrame::Box);
        QCOMPARE(total->palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(total->autoFillBackground());
        QWidget* help = edit.findChild<QWidget*>(QStringLiteral("Helpframe"));
        QCOMPARE(help->palette().color(QPalette::Window), QColor(255, 255, 192));
        QVERIFY(help->autoFillBackground());
    }

    void closingEndsTheProgram()
    {
        // Another window of the program is open; closing the main window still
        // ends the event loop, and with it the program.
        Edit edit;
        QWidget other;
        edit.show();
        other.show();
        QTimer::singleShot(0, &edit, [&] { edit.close(); });
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    void endingCancelsWhatWaitsInAModalWindow()
    {
        // A handler waiting in a modal window when the program ends goes on as
        // cancelled and returns: a question counts as answered Cancel, a
        // message it shows next does not wait, a print under way is abandoned.
        Edit edit;
        edit.show();
        bool answer = true;
        bool messageReturned = false;
        int pagesStarted = 0;
        bool printGoing = true;
        QTimer::singleShot(0, &edit, [&] {
            QTimer::singleShot(200, &edit, [&edit] { edit.EndProgram(); });
            answer = AskOkCancel(QStringLiteral(" Are you sure? "));
            ShowMessage(QStringLiteral(" Done. "));
            messageReturned = true;
        });
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
        guard.start(10000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!answer);
        QVERIFY(messageReturned);

        // The print's progress shows after a quiet second; the end comes then.
        QTimer::singleShot(0, &edit, [&] {
            QTimer::singleShot(PrintProgress::kQuietMs + 300, &edit, [&edit] { edit.EndProgram(); });
            PrintProgress progress(&edit, 1000, MessageTitle());
            while (pagesStarted < 1000 && (printGoing = progress.OnPage(++pagesStarted)))
                QThread::msleep(5);
        });
        guard.start(10000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!printGoing);
        QVERIFY(pagesStarted < 1000);
    }

    void centredOnTheScreen()
    {
        Edit edit;
        edit.move(3, 7);
        edit.CenterOnScreen();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(edit.pos(), QPoint((screen.width() - 632) / 2, (screen.height() - 332) / 2));
    }

    void decoratedWindowCentredOnceShown()
    {
        // The frame is unknown until the window is first on screen (the
        // offscreen platform, like a window manager, frames it when it is
        // shown): the window is placed again then, frame and all.
        Edit edit;
        edit.CenterOnScreen();
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QSize outer = edit.frameGeometry().size();
        QTRY_COMPARE(edit.frameGeometry().topLeft(),
                     QPoint((screen.width() - outer.width()) / 2,
                            (screen.height() - outer.height()) / 2));
        // Only once: a window the user has moved stays where it is.
        edit.move(5, 9);
        edit.hide();
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QTest::qWait(50);
        QCOMPARE(edit.pos(), QPoint(5, 9));
    }
};

FENDREL_TEST(WindowTest)
#include "window_test.moc"
