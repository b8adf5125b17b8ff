// The help panel itself: its layout, QHelp's memory of the last key, and the
// release of a mouse button on it, which minimizes the main window.

#include "help_fixture.h"

#include "support/test_registry.h"

#include <QtTest>

class HelpPanelTest : public QObject {
    Q_OBJECT
private slots:
    void layout()
    {
        HelpFixture f;
        HelpPanel* help = f.Help();
        QCOMPARE(help->objectName(), QStringLiteral("Helpframe"));
        QCOMPARE(help->geometry(), PixelsOfTwips(5256, 36, 4164, 2952));
        QCOMPARE(help->HelpLabel[0]->objectName(), QStringLiteral("HelpLabel0"));
        QCOMPARE(help->HelpLabel[0]->geometry(), PixelsOfTwips(108, 36, 3936, 228));
        QCOMPARE(help->HelpLabel[1]->objectName(), QStringLiteral("HelpLabel1"));
        QCOMPARE(help->HelpLabel[1]->geometry(), PixelsOfTwips(108, 288, 3756, 4188));
        // The body reaches below the panel, which cuts it off.
        QVERIFY(help->HelpLabel[1]->geometry().bottom() > help->rect().bottom());
        QVERIFY(help->HelpLabel[1]->visibleRegion().boundingRect().bottom() <= help->rect().bottom());

        const QColor yellow(255, 255, 192);
        for (QWidget* part : {static_cast<QWidget*>(help), static_cast<QWidget*>(help->HelpLabel[0]),
                              static_cast<QWidget*>(help->HelpLabel[1])}) {
            QVERIFY(part->autoFillBackground());
            QCOMPARE(part->palette().color(QPalette::Window), yellow);
        }
        QVERIFY(help->HelpLabel[0]->font().bold());
        QVERIFY(!help->HelpLabel[1]->font().bold());
        QVERIFY(!help->HelpLabel[0]->wordWrap());
        QVERIFY(help->HelpLabel[1]->wordWrap());
        QCOMPARE(f.Title(), QString());
        QCOMPARE(f.Body(), QString());
        QCOMPARE(help->LastHelpKey, QString());
    }

    // Texts with markup characters show as typed.
    void textsArePlain()
    {
        HelpFixture f;
        f.MoveOver(f.Control("InClient"));
        QCOMPARE(f.Help()->HelpLabel[1]->textFormat(), Qt::PlainText);
        QCOMPARE(f.Body(), QStringLiteral("Click \"Select\" or type up arrow to select."));
    }

    // No control sends a key that the table lacks; a caller may, and the key
    // is kept, so that handing over the previous key afterwards shows it again.
    void unknownKeyIsKeptAndChangesNothing()
    {
        HelpFixture f;
        f.MoveOver(f.Control("ClientAdd"));
        QCOMPARE(f.Title(), QStringLiteral("Add New Client"));
        f.Help()->QHelp(QStringLiteral("zz"));
        QCOMPARE(f.Help()->LastHelpKey, QStringLiteral("zz"));
        QCOMPARE(f.Title(), QStringLiteral("Add New Client"));
        f.Help()->HelpLabel[0]->setText(QStringLiteral("marker"));
        f.MoveOver(f.Control("ClientAdd"), Qt::NoModifier, QPoint(3, 3));
        QCOMPARE(f.Help()->LastHelpKey, QStringLiteral("ca"));
        QCOMPARE(f.Title(), QStringLiteral("Add New Client"));
    }

    void releaseMinimizes_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<Qt::KeyboardModifiers>("keys");
        QTest::addColumn<bool>("minimized");
        QTest::newRow("panel, left") << "Helpframe" << Qt::LeftButton << Qt::KeyboardModifiers() << true;
        QTest::newRow("panel, right, Ctrl") << "Helpframe" << Qt::RightButton
                                            << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
        QTest::newRow("title, middle") << "HelpLabel0" << Qt::MiddleButton << Qt::KeyboardModifiers() << true;
        QTest::newRow("body, right") << "HelpLabel1" << Qt::RightButton << Qt::KeyboardModifiers() << true;
        QTest::newRow("body, back button") << "HelpLabel1" << Qt::BackButton
                                           << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
        QTest::newRow("another panel") << "Picture3" << Qt::LeftButton << Qt::KeyboardModifiers() << false;
        QTest::newRow("totals caption") << "Label7" << Qt::LeftButton << Qt::KeyboardModifiers() << false;
    }
    void releaseMinimizes()
    {
        QFETCH(QString, target);
        QFETCH(Qt::MouseButton, button);
        QFETCH(Qt::KeyboardModifiers, keys);
        QFETCH(bool, minimized);
        HelpFixture f;
        QWidget* over = f.Control(target);
        const QPoint place = f.InWindow(over, target == "Picture3" ? kBackground : QPoint());
        QTest::mousePress(f.edit.windowHandle(), button, keys, place);
        QVERIFY(!f.edit.isMinimized());
        QTest::mouseRelease(f.edit.windowHandle(), button, keys, place);
        QCOMPARE(f.edit.isMinimized(), minimized);
        QCOMPARE(bool(f.edit.windowState() & Qt::WindowMinimized), minimized);
        QVERIFY(f.edit.isVisible());
    }
};

FENDREL_TEST(HelpPanelTest)
#include "help_panel_test.moc"
