#pragma once
// Hands a window manager's close request for one window to a routine even
// while a modal window of the program is open. Qt drops such a request for a
// window that a modal window blocks, so the window's closeEvent never runs;
// this filter sees the request before Qt does. On the xcb platform it reads
// the X event stream. Elsewhere (Wayland, where the compositor's close request
// and a click on the close box of the program's own title bar, TitleBar, reach
// the program as the same request) it watches Qt's queue of window-system
// events, through Qt's private interface: no public one shows a request that
// Qt will drop. There it also takes a click on that close box while a modal
// window is open, since Qt drops the click itself before the box sees it.

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;
class QWindow;

class CloseRequestFilter : public QAbstractNativeEventFilter {
public:
    // onClose runs for every close request for window that arrives while a
    // modal window is open; without one Qt delivers the request as usual.
    CloseRequestFilter(const QWidget& window, std::function<void()> onClose);
    ~CloseRequestFilter() override;

    // Starts watching the requests; true if it does. Once per filter.
    bool Install();

    bool nativeEventFilter(const QByteArray& eventType, void* message,
                           qintptr* result) override;

private:
    class QueueWatch;

    bool InstallOnX();
    // True when a close request for `target` is the routine's: it is the
    // watched window and a modal window is open (else Qt delivers it as usual).
    bool Takes(const QWindow* target) const;

    const QWidget& window_;
    std::function<void()> onClose_;
    std::uint32_t wmProtocols_ = 0;
    std::uint32_t wmDeleteWindow_ = 0;
    std::unique_ptr<QueueWatch> queue_;
};
