#pragma once
// Hands a window manager's close request for one window to a routine even
// while a modal window of the program is open. Qt drops such a request for a
// window that a modal window blocks, so the window's closeEvent never runs;
// this filter sees the request in the X event stream before Qt does. It is
// active on the xcb platform only; elsewhere Install does nothing.

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <functional>

class QWidget;

class CloseRequestFilter : public QAbstractNativeEventFilter {
public:
    // onClose runs for every close request for window that arrives while a
    // modal window is open; without one Qt delivers the request as usual.
    CloseRequestFilter(const QWidget& window, std::function<void()> onClose);

    // Installs the filter on the application when it runs on X; true if so.
    bool Install();

    bool nativeEventFilter(const QByteArray& eventType, void* message,
                           qintptr* result) override;

private:
    const QWidget& window_;
    std::function<void()> onClose_;
    std::uint32_t wmProtocols_ = 0;
    std::uint32_t wmDeleteWindow_ = 0;
};
