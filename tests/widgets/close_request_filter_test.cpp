// The close filter off X (Wayland, and here the offscreen platform): a close
// request for the watched window goes through Qt's queue of window-system
// events, as the Wayland plugin sends it for the compositor's close request
// and for the close box it draws itself.

#include "widgets/close_request_filter.h"
#include "widgets/own_title_bar.h"
#include "widgets/title_bar.h"

#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDialog>
#include <QWindow>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

namespace {

// A top-level window that counts the close events Qt delivers to it.
class Watched : public QWidget {
public:
    int closeEvents = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closeEvents;
        QWidget::closeEvent(event);
    }
};

// A close request as a platform plugin queues it.
void RequestClose(QWidget* window)
{
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window->windowHandle());
    QWindowSystemInterface::flushWindowSystemEvents();
}

} // namespace

class CloseRequestFilterTest : public QObject {
    Q_OBJECT
private slots:
    void requests_data()
    {
        QTest::addColumn<bool>("modalOpen");
        QTest::addColumn<bool>("forWatched"); // else for the modal window itself
        QTest::addColumn<int>("routineRuns");
        QTest::addColumn<int>("closeEvents"); // delivered to the watched window
        QTest::newRow("no modal window: Qt delivers it") << false << true << 0 << 1;
        QTest::newRow("modal window open: the routine takes it") << true << true << 1 << 0;
        QTest::newRow("for the modal window: Qt delivers it") << true << false << 0 << 0;
    }
    void requests()
    {
        QFETCH(bool, modalOpen);
        QFETCH(bool, forWatched);
        QFETCH(int, routineRuns);
        QFETCH(int, closeEvents);
        Watched window;
        window.resize(200, 100);
        int runs = 0;
        CloseRequestFilter filter(window, [&runs] { ++runs; });
        QVERIFY(filter.Install());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        if (!modalOpen) {
            RequestClose(&window);
        } else {
            QDialog modal(&window);
            bool modalClosed = false;
            AnswerNextModal([&](QWidget* open) {
                RequestClose(forWatched ? &window : open);
                modalClosed = !open->isVisible();
                open->close();
            });
            modal.exec();
            QCOMPARE(modalClosed, !forWatched);
        }
        QCOMPARE(runs, routineRuns);
        QCOMPARE(window.closeEvents, closeEvents);
    }

    // Qt gives a window blocked by a modal window no clicks: one on the
    // close box of the program's own title bar still reaches the routine.
    void blockedWindowsCloseBox_data()
    {
        QTest::addColumn<bool>("onCloseBox"); // else on the bar's title
        QTest::addColumn<int>("routineRuns");
        QTest::newRow("on the close box: the routine takes it") << true << 1;
        QTest::newRow("on the title: nothing") << false << 0;
    }
    void blockedWindowsCloseBox()
    {
        QFETCH(bool, onCloseBox);
        QFETCH(int, routineRuns);
        Watched window;
        window.setFixedSize(200, 100);
        AddOwnTitleBar(&window);
        int runs = 0;
        CloseRequestFilter filter(window, [&runs] { ++runs; });
        QVERIFY(filter.Install());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const TitleBar* bar = TitleBar::Of(window);
        const QPoint at = onCloseBox ? bar->CloseBox()->geometry().center()
                                     : QPoint(20, bar->height() / 2);

        QDialog modal(&window);
        AnswerNextModal([&](QWidget* open) {
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                const Qt::MouseButtons held =
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
                QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                    window.windowHandle(), at, window.mapToGlobal(at), held, Qt::LeftButton, type);
            }
            QWindowSystemInterface::flushWindowSystemEvents();
            open->close();
        });
        modal.exec();
        QCOMPARE(runs, routineRuns);
        QCOMPARE(window.closeEvents, 0);
    }
};

FENDREL_TEST(CloseRequestFilterTest)
#include "close_request_filter_test.moc"
