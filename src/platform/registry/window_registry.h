#pragma once
// The per-user registry of top-level windows: how one program finds a window
// of another (or of itself) by its title, asks it to show itself and asks for
// its state. It stands in for the window manager's own list of titled windows.
//
// A program that registers a window listens on a local socket named after its
// process id in the registry folder, and publishes the titles of its windows
// in "<pid>.titles" beside it, rewritten whole at every change. A search reads
// the published titles without waiting for their owner, so a copy busy in a
// long handler is still found; show and state requests go over the socket.
// Sockets and title files left by dead processes are removed by the next
// search that meets them. Every wait is bounded: a dead or hung peer costs a
// search at most a fraction of a second.

#include "platform/registry/registry_base.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// Adds a top-level window of this program under `title`. It leaves the
// registry when `window` is destroyed.
void RegisterWindow(QObject* window, const QString& title, WindowHooks hooks);

// Publishes a registered window's new title; does nothing for others.
void SetRegisteredTitle(QObject* window, const QString& title);

// Titles compare without regard to letter case, as window titles do.
bool SameWindowTitle(const QString& a, const QString& b);

// Every registered window of every live program of this user, this one's first.
QList<RegisteredWindow> ListRegisteredWindows();

// The first window whose title is one of `titles`, trying them in turn over
// all windows before the next.
std::optional<RegisteredWindow> FindWindowByTitle(const QStringList& titles);

// Asks the window's owner to show it, handing on `activationToken` (see
// LaunchActivationToken). True when the owner confirmed in time; a busy owner
// that did not still carries the request out once it is free.
bool ShowRegisteredWindow(const RegisteredWindow& window, ShowCommand command,
                          const QString& activationToken = {});

// The activation token that whoever started this program left it in
// XDG_ACTIVATION_TOKEN ("" for none). A desktop's launcher gives one to every
// program it starts; a copy that ends at once hands it to the running copy,
// whose window the compositor will then bring forward.
QString LaunchActivationToken();

// The window's state as its owner reports it; nullopt when the owner does not
// answer in time or no longer has the window.
std::optional<WindowStatus> QueryWindowStatus(const RegisteredWindow& window);
