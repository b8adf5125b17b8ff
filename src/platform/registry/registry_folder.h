#pragma once
// Inside the window registry: the entries of its folder and the processes
// they belong to. A program's socket is named by its process id alone and its
// published titles by that id and ".titles"; an entry counts only when it is
// of the expected kind (not a link) and owned by this user, so that nobody
// else can plant a socket or titles there. The folder itself is made and
// checked by WindowRegistryFolder(), declared in registry_base.h.

#include <QString>

namespace RegistryDetail {

inline constexpr char kTitlesSuffix[] = ".titles";

qint64 OwnProcess();

// True only when `process` is known to have ended; a process that may not be
// signalled is still alive.
bool ProcessGone(qint64 process);

// Whether `path` is this user's own socket (`socket`) or regular file, the
// path itself and not what a link names.
bool IsOwnEntry(const QString& path, bool socket);

QString SocketPath(const QString& folder, qint64 process);
QString TitlesPath(const QString& folder, qint64 process);

// The process whose socket would bear `name`: a positive number written as
// QString::number writes it, and not this process. 0 for any other name.
qint64 PeerProcessOfName(const QString& name);

} // namespace RegistryDetail
