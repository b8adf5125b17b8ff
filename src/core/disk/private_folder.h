#pragma once
// The folders the programs make: private to the user, and on disk before
// anything made in them is reported done.

#include "core/values/data_path.h"

#include <QByteArray>
#include <QString>

// Makes the folder `path` (a trailing '/' is allowed) with mode 0700 when it
// is missing, then flushes the folder that holds it: under a power cut, a
// new folder's name is otherwise no surer to last than a file's. A folder
// whose name cannot be flushed is removed again, so that a later try makes
// it afresh. 0 when the name stands (made here or before, whatever it is), or
// the errno of the failure.
int MakePrivateFolder(const QString& path);
// The same for `name` within the open folder `parent`, which is flushed; a
// link in the name's place is no folder made here and is left to the caller.
int MakePrivateFolderAt(int parent, const QByteArray& name);

// The data folder ("Tarvo Software/Quillet/" under the per-user data folder
// `specialFolder`), ending in '/', with each missing level of it made by
// MakePrivateFolder; levels that exist keep their modes. When
// `specialFolder` is "<bad>", the fallback root + user (or "All Users") +
// "/.local/share/" is built level by level. A level that cannot be made is
// left to the first file opened beneath it to report.
QString BuildDataPath(const QString& specialFolder, const QString& userName,
                      const QString& fallbackRoot = kFallbackRoot);
