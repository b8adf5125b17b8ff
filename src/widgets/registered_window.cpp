#include "widgets/registered_window.h"

#include "platform/registry/window_registry.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace {

// Asks for the window to be made active. On Wayland the compositor decides,
// and it restores and raises a window (a minimized one too) only for an
// activation token: Qt's Wayland plugin hands the one in XDG_ACTIVATION_TOKEN
// to the compositor on the request and clears the variable. It is cleared
// here as well when the plugin did not take it (a compositor without window
// activation), so that no program this one starts later inherits it.
void Activate(QWidget* window, const QString& activationToken)
{
    const bool handOver = !activationToken.isEmpty()
                       && QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (!handOver) {
        window->activateWindow();
        return;
    }
    // Asked even when Qt takes the window for active: a window minimized by
    // the compositor may not have been told otherwise.
    qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    if (QWindow* handle = window->windowHandle())
        handle->requestActivate();
    qunsetenv("XDG_ACTIVATION_TOKEN");
}

} // namespace

void RegisterTopLevelWindow(QWidget* window)
{
    WindowHooks hooks;
    hooks.show = [window](ShowCommand command, const QString& activationToken) {
        if (command == ShowCommand::Minimized) {
            window->showMinimized();
            return;
        }
        window->showNormal();
        window->raise();
        Activate(window, activationToken);
    };
    hooks.status = [window] {
        return WindowStatus{window->isVisible(), window->isMinimized(), window->isActiveWindow()};
    };
    RegisterWindow(window, window->windowTitle(), std::move(hooks));
    QObject::connect(window, &QWidget::windowTitleChanged, window,
                     [window](const QString& title) { SetRegisteredTitle(window, title); });
}
