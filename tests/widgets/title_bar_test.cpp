// The program's own title bar, put on directly (the offscreen platform is not
// one that draws it): the title it shows, its close box, what it does not
// offer, and the window's content kept as it was below it.

#include "widgets/own_title_bar.h"
#include "widgets/title_bar.h"

#include "support/test_registry.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

namespace {

// A window of one size with children placed by coordinates, as the program's
// windows are; it counts the close events Qt delivers and may refuse them.
class Window : public QWidget {
public:
    explicit Window(bool refuses = false)
        : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                               | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
          refuses_(refuses)
    {
        setFixedSize(300, 200);
        first = new QLineEdit(this);
        first->setGeometry(10, 20, 120, 24);
        second = new QLineEdit(this);
        second->setGeometry(10, 150, 120, 24);
    }

    QLineEdit* first;
    QLineEdit* second;
    int closeEvents = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closeEvents;
        event->setAccepted(!refuses_);
    }

private:
    bool refuses_;
};

void Show(QWidget* window)
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

} // namespace

class TitleBarTest : public QObject {
    Q_OBJECT
private slots:
    void platforms_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("wayland") << "wayland" << true;
        QTest::newRow("wayland-egl") << "wayland-egl" << true;
        QTest::newRow("xcb") << "xcb" << false;
        QTest::newRow("offscreen") << "offscreen" << false;
    }
    void platforms()
    {
        QFETCH(QString, platform);
        QFETCH(bool, drawn);
        QCOMPARE(DrawsOwnTitleBars(platform), drawn);
    }

    // Here (offscreen) the windows are left as they are.
    void noBarWhereTheCompositorDrawsOne()
    {
        Window window;
        AddOwnTitleBarWhereNeeded(&window);
        QVERIFY(!TitleBar::Of(window));
        QCOMPARE(window.size(), QSize(300, 200));
        QVERIFY(!(window.windowFlags() & Qt::FramelessWindowHint));
    }

    void showsAndFollowsTheTitle()
    {
        Window window;
        window.setWindowTitle(QStringLiteral(" Tarvo Quillet v1 12:00"));
        AddOwnTitleBar(&window);
        Show(&window);
        TitleBar* bar = TitleBar::Of(window);
        QVERIFY(bar);
        QCOMPARE(bar->Title(), QStringLiteral(" Tarvo Quillet v1 12:00"));
        window.setWindowTitle(QStringLiteral(" Tarvo Quillet v1 12:01"));
        QCOMPARE(bar->Title(), QStringLiteral(" Tarvo Quillet v1 12:01"));
    }

    void closeBox_data()
    {
        QTest::addColumn<bool>("refuses");
        QTest::newRow("the window closes") << false;
        QTest::newRow("a window that refuses stays") << true;
    }
    void closeBox()
    {
        QFETCH(bool, refuses);
        Window window(refuses);
        AddOwnTitleBar(&window);
        Show(&window);
        QTest::mouseClick(TitleBar::Of(window)->CloseBox(), Qt::LeftButton);
        QWindowSystemInterface::flushWindowSystemEvents();
        QCOMPARE(window.closeEvents, 1);
        QCOMPARE(window.isVisible(), refuses);
    }

    // The pick list and the wait window ask for a title and nothing else: as
    // on X11, their bar has no close box, and the title has the whole width.
    void noCloseBoxWithoutTheFlag()
    {
        QWidget window(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        window.setFixedSize(300, 200);
        AddOwnTitleBar(&window);
        Show(&window);
        TitleBar* bar = TitleBar::Of(window);
        QVERIFY(bar);
        QVERIFY(!bar->CloseBox());
        QVERIFY(bar->findChildren<QAbstractButton*>().isEmpty());
        QVERIFY(!TitleBar::CloseBoxAt(window, QPoint(window.width() - 5, 5)));
    }

    // The close box is the bar's one control, and a double click on the bar
    // (a maximize elsewhere) leaves the window as it was.
    void offersNoMaximizeOrMinimize()
    {
        Window window;
        AddOwnTitleBar(&window);
        Show(&window);
        QVERIFY(window.windowHandle()->flags() & Qt::FramelessWindowHint);
        TitleBar* bar = TitleBar::Of(window);
        const QList<QAbstractButton*> controls = bar->findChildren<QAbstractButton*>();
        QCOMPARE(controls, QList<QAbstractButton*>{bar->CloseBox()});
        const QSize size = window.size();
        QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(40, bar->height() / 2));
        QTest::qWait(50);
        QCOMPARE(window.windowState(), Qt::WindowNoState);
        QCOMPARE(window.size(), size);
        QVERIFY(window.isVisible());
    }

    void coordinateContentMovesBelowTheBar()
    {
        Window window;
        AddOwnTitleBar(&window);
        Show(&window);
        const int bar = TitleBar::Of(window)->height();
        QCOMPARE(bar, TitleBar::kHeight);
        QCOMPARE(window.size(), QSize(300, 200 + bar));
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QCOMPARE(window.first->geometry(), QRect(10, 20 + bar, 120, 24));
        QCOMPARE(window.second->geometry(), QRect(10, 150 + bar, 120, 24));
        QCOMPARE(TitleBar::Of(window)->geometry(), QRect(0, 0, 300, bar));
    }

    // A message box is sized by its layout: with the bar it is as wide and
    // the bar's height taller, its controls where they were below the bar.
    void layoutContentMovesBelowTheBar()
    {
        const QString text = QStringLiteral("The listing could not be printed.");
        QMessageBox plain(QMessageBox::NoIcon, QStringLiteral("Tarvo"), text, QMessageBox::Ok);
        QMessageBox barred(QMessageBox::NoIcon, QStringLiteral("Tarvo"), text, QMessageBox::Ok);
        AddOwnTitleBar(&barred);
        Show(&plain);
        Show(&barred);
        const int bar = TitleBar::kHeight;
        QCOMPARE(barred.size(), plain.size() + QSize(0, bar));
        QCOMPARE(TitleBar::Of(barred)->geometry(), QRect(0, 0, barred.width(), bar));
        int compared = 0;
        const QList<QWidget*> kids = plain.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* kid : kids) {
            const QWidget* twin = barred.findChild<QWidget*>(kid->objectName());
            if (kid->objectName().isEmpty() || !twin || !kid->isVisible())
                continue;
            QCOMPARE(twin->geometry(), kid->geometry().translated(0, bar));
            ++compared;
        }
        QVERIFY(compared >= 2); // the text and the buttons
    }

    // The close box is named for what it does and never takes the focus:
    // Tab goes round the window's own controls as before.
    void closeBoxOutOfTheTabOrder()
    {
        Window window;
        AddOwnTitleBar(&window);
        Show(&window);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QAbstractButton* box = TitleBar::Of(window)->CloseBox();
        QCOMPARE(box->accessibleName(), QStringLiteral("Close window"));
        QCOMPARE(box->focusPolicy(), Qt::NoFocus);
        window.first->setFocus();
        QList<QWidget*> seen;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen.append(QApplication::focusWidget());
        }
        const QList<QWidget*> expected{window.second, window.first, window.second, window.first};
        QCOMPARE(seen, expected);
    }

    // The bar takes its colours from the window's palette, a dark one too.
    void coloursFromThePalette()
    {
        Window window;
        QPalette dark = window.palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            dark.setColor(group, QPalette::Highlight, QColor(20, 30, 60));
            dark.setColor(group, QPalette::HighlightedText, QColor(230, 230, 240));
            dark.setColor(group, QPalette::Button, QColor(40, 40, 40));
            dark.setColor(group, QPalette::ButtonText, QColor(210, 210, 210));
        }
        window.setPalette(dark);
        AddOwnTitleBar(&window);
        Show(&window);
        TitleBar* bar = TitleBar::Of(window);
        const TitleBarColours colours = TitleBarColoursFor(dark, window.isActiveWindow());
        QCOMPARE(bar->grab().toImage().pixelColor(2, 2), colours.background);
        QCOMPARE(TitleBarColoursFor(dark, true).background, QColor(20, 30, 60));
        QCOMPARE(TitleBarColoursFor(dark, true).text, QColor(230, 230, 240));
        QCOMPARE(TitleBarColoursFor(dark, false).background, QColor(40, 40, 40));
        QCOMPARE(TitleBarColoursFor(dark, false).text, QColor(210, 210, 210));
    }
};

FENDREL_TEST(TitleBarTest)
#include "title_bar_test.moc"
