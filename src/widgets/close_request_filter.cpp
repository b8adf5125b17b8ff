#include "widgets/close_request_filter.h"

#include "widgets/title_bar.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <qguiapplication_platform.h>
#include <qpa/qwindowsysteminterface_p.h>

#include <xcb/xcb.h>

#include <cstdlib>

// Sees each window-system event before Qt handles it. Qt keeps one such
// handler for the application; it is given back when this one goes.
class CloseRequestFilter::QueueWatch : public QWindowSystemEventHandler {
public:
    explicit QueueWatch(const CloseRequestFilter& filter) : filter_(filter) {}
    ~QueueWatch() override
    {
        QWindowSystemInterfacePrivate::removeWindowSystemEventhandler(this);
    }

    bool Install()
    {
        QWindowSystemInterfacePrivate::installWindowSystemEventHandler(this);
        return QWindowSystemInterfacePrivate::eventHandler == this;
    }

    bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent* event) override
    {
        if (event->type == QWindowSystemInterfacePrivate::Close) {
            const auto* request = static_cast<QWindowSystemInterfacePrivate::CloseEvent*>(event);
            if (filter_.Takes(request->window.data())) {
                event->eventAccepted = true;
                filter_.onClose_();
                return true;
            }
        }
        // Qt gives a window that a modal window blocks no mouse events, so a
        // click on the close box of the program's own title bar is taken here.
        if (event->type == QWindowSystemInterfacePrivate::Mouse) {
            const auto* mouse = static_cast<QWindowSystemInterfacePrivate::MouseEvent*>(event);
            if (mouse->buttonType == QEvent::MouseButtonRelease && mouse->button == Qt::LeftButton
                && filter_.Takes(mouse->window.data())
                && TitleBar::CloseBoxAt(filter_.window_, mouse->localPos.toPoint())) {
                event->eventAccepted = true;
                filter_.onClose_();
                return true;
            }
        }
        return QWindowSystemEventHandler::sendEvent(event);
    }

private:
    const CloseRequestFilter& filter_;
};

namespace {

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

} // namespace

CloseRequestFilter::CloseRequestFilter(const QWidget& window, std::function<void()> onClose)
    : window_(window), onClose_(std::move(onClose))
{
}

CloseRequestFilter::~CloseRequestFilter() = default;

bool CloseRequestFilter::Install()
{
    if (InstallOnX())
        return true;
    auto queue = std::make_unique<QueueWatch>(*this);
    if (!queue->Install())
        return false;
    queue_ = std::move(queue);
    return true;
}

bool CloseRequestFilter::Takes(const QWindow* target) const
{
    // Without a modal window Qt hands the request to the window itself.
    return target && target == window_.windowHandle() && QGuiApplication::modalWindow();
}

bool CloseRequestFilter::InstallOnX()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return false;
    wmProtocols_ = InternAtom(x11->connection(), "WM_PROTOCOLS");
    wmDeleteWindow_ = InternAtom(x11->connection(), "WM_DELETE_WINDOW");
    if (wmProtocols_ == XCB_ATOM_NONE || wmDeleteWindow_ == XCB_ATOM_NONE)
        return false;
    QCoreApplication::instance()->installNativeEventFilter(this);
    return true;
}

bool CloseRequestFilter::nativeEventFilter(const QByteArray& eventType, void* message,
                                           qintptr* /*result*/)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* request = static_cast<const xcb_client_message_event_t*>(message);
    if (request->format != 32 || request->type != wmProtocols_
        || request->data.data32[0] != wmDeleteWindow_)
        return false;
    // The window's id is only read: a window not yet made on the display has
    // none, and no request can be meant for it.
    const WId id = window_.internalWinId();
    if (id == 0 || request->window != id)
        return false;
    // Without a modal window Qt hands the request to the window itself.
    if (!QGuiApplication::modalWindow())
        return false;
    onClose_();
    return true;
}
