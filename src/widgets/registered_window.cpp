#include "widgets/registered_window.h"

#include "platform/window_registry.h"

#include <QWidget>

void RegisterTopLevelWindow(QWidget* window)
{
    WindowHooks hooks;
    hooks.show = [window](ShowCommand command) {
        if (command == ShowCommand::Minimized) {
            window->showMinimized();
            return;
        }
        window->showNormal();
        window->raise();
        window->activateWindow();
    };
    hooks.status = [window] {
        return WindowStatus{window->isVisible(), window->isMinimized(), window->isActiveWindow()};
    };
    RegisterWindow(window, window->windowTitle(), std::move(hooks));
    QObject::connect(window, &QWidget::windowTitleChanged, window,
                     [window](const QString& title) { SetRegisteredTitle(window, title); });
}
