#include "widgets/fixed_size_window.h"

#include "widgets/own_title_bar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr Qt::WindowStates kFilling = Qt::WindowMaximized | Qt::WindowFullScreen;

// Keeps a window of one size at that size on Wayland, where the compositor
// decides the size and the window must follow.
//
// A maximized state is one the compositor holds the window to: weston ends
// the connection at the first frame of another size, and it answers a request
// to be restored only once a frame of the maximized size has come. A window
// held to one size by Qt cannot draw that frame, so here the native window is
// left free to take every size the compositor gives. The window then asks at
// once to be restored, and brings any other size (a border dragged) back to
// its own; its controls stay where they always are.
class SizeKeeper : public QObject {
public:
    explicit SizeKeeper(QWidget* window) : QObject(window), window_(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The native window exists once the window is shown.
        if (watched == window_ && event->type() == QEvent::Show && !handle_) {
            handle_ = window_->windowHandle();
            if (!handle_)
                return false;
            handle_->setMinimumSize(QSize(0, 0));
            handle_->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
            handle_->installEventFilter(this);
        }
        if (watched != handle_)
            return false;
        // Only the platform sends the native window this event: each one is
        // a state the compositor has given.
        if (event->type() == QEvent::WindowStateChange) {
            given_ = handle_->windowStates();
            if (given_ & kFilling)
                Later([this] {
                    if (given_ & kFilling)
                        handle_->setWindowStates(handle_->windowStates() & ~kFilling);
                });
        }
        // Only in a state given as restored: until the compositor has taken
        // the request, a frame of another size would still break its rule.
        if (event->type() == QEvent::Resize)
            Later([this] {
                if (!(given_ & kFilling) && handle_->size() != window_->minimumSize())
                    handle_->resize(window_->minimumSize());
            });
        return false;
    }

private:
    // Once the platform has taken what the compositor gave as given; asked
    // sooner, it would see nothing to change and tell the compositor nothing.
    template <typename Step>
    void Later(Step step)
    {
        QMetaObject::invokeMethod(
            this,
            [this, step] {
                if (handle_)
                    step();
            },
            Qt::QueuedConnection);
    }

    QWidget* window_;
    QPointer<QWindow> handle_;
    Qt::WindowStates given_;
};

} // namespace

void FixWindowSize(QWidget* window, int width, int height)
{
    window->setFixedSize(width, height);
    if (DrawsOwnTitleBars(QGuiApplication::platformName())) {
        AddOwnTitleBar(window);
        new SizeKeeper(window);
    }
}
