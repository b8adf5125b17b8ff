// The close filter off X (Wayland, and here the offscreen platform): a close
// request for the watched window goes through Qt's queue of window-system
// events, as the Wayland plugin sends it for the compositor's close request
// and for the close box it draws itself.

#include "widgets/close_request_filter.h"

#include "support/test_registry.h"
#include "support/ui_helpers.h"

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
};

FENDREL_TEST(CloseRequestFilterTest)
#include "close_request_filter_test.moc"
