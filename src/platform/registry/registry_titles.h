#pragma once
// Inside the window registry: the titles files. A program publishes the
// titles of its windows in "<pid>.titles" in the registry folder, replaced
// whole at every change so that a reader never sees half a file; a search
// reads them without asking their owner. A reader trusts only a regular file
// of this user's and no larger than a bound, and reads nothing from any other.

#include "platform/registry/registry_base.h"

#include <QList>
#include <QString>

namespace RegistryDetail {

// Replaces this process's titles file in `folder` with `windows`; a failure
// leaves the old file.
void PublishTitles(const QString& folder, const QList<RegisteredWindow>& windows);

// The windows that `process` has published in `folder`; none when its file
// is missing, not to be trusted or too large.
QList<RegisteredWindow> ReadTitles(const QString& folder, qint64 process);

} // namespace RegistryDetail
