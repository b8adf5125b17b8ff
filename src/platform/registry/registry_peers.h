#pragma once
// Inside the window registry: other programs as this one sees them. Their
// windows are found from the titles files of the sockets that still have a
// listener (or are too busy to tell), and requests go to them over their
// sockets. A socket nobody listens on, and a titles file without a socket,
// is removed once its process is known to have ended; a live process of that
// id may be just starting to listen. Every wait is bounded, so a dead or hung
// peer costs at most a fraction of a second.

#include "platform/registry/registry_base.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace RegistryDetail {

// The other programs' windows in `folder`, clearing dead processes' entries
// on the way.
QList<RegisteredWindow> PeerWindows(const QString& folder);

// Sends one request line to the window's owner and returns its answer line,
// or "" when the owner cannot be reached or does not answer in time.
QByteArray AskPeer(const RegisteredWindow& window, const QByteArray& request);

} // namespace RegistryDetail
