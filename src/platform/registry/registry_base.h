#pragma once
// What every part of the window registry (platform/registry/window_registry.h)
// shares: the requests and states a search and a window's owner exchange, a
// registered window as a search sees it, and the registry's folder.

#include <QString>
#include <QtGlobal>
#include <functional>

enum class ShowCommand {
    Normal,    // restored from minimised or hidden, raised and made active
    Minimized,
};

struct WindowStatus {
    bool visible = false;
    bool minimized = false;
    bool active = false;
};

// What the owner of a window does for requests from other programs. The
// registry knows no widgets: the user-interface side supplies these. `show`
// gets the asking program's activation token ("" for none): a Wayland
// compositor brings a window forward only for one.
struct WindowHooks {
    std::function<void(ShowCommand, const QString& activationToken)> show;
    std::function<WindowStatus()> status;
};

// A registered window as a search sees it.
struct RegisteredWindow {
    qint64 process = 0;
    quint64 id = 0;
    QString title;
};

// The folder that holds the sockets and title files, ending in '/':
// "tarvo-windows" in $XDG_RUNTIME_DIR, else "/tmp/tarvo-windows-<uid>".
// It is made with mode 0700 and used only when it is a real folder owned by
// this user (a looser mode is tightened); "" when it cannot be used, and then
// windows are found only inside this program.
QString WindowRegistryFolder();
// The registry's folder when it cannot be used (a link, not a folder, or
// another user's, as anyone may make it in /tmp first), without the trailing
// '/'; "" when it can. A start then finds no running copy through it.
QString UnusableWindowRegistryFolder();
