/*
 * Writes and reads the per-process titles files, using the wire encoding for their contents and
 * the folder rules for their paths and the ownership check.
 */
#include "platform/registry/registry_titles.h"

#include "platform/registry/registry_folder.h"
#include "platform/registry/registry_wire.h"

#include <QFile>
#include <QSaveFile>

namespace RegistryDetail {

namespace {

constexpr qint64 kMaxTitlesFileBytes = 256 * 1024;

} // namespace

void PublishTitles(const QString& folder, const QList<RegisteredWindow>& windows)
{
    QSaveFile file(TitlesPath(folder, OwnProcess()));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(EncodeTitles(windows));
        file.commit();
    }
}

QList<RegisteredWindow> ReadTitles(const QString& folder, qint64 process)
{
    const QString path = TitlesPath(folder, process);
    if (!IsOwnEntry(path, false))
        return {};
    QFile file(path);
    // The size is checked before reading, so an oversized file is skipped whole rather than read
    // in part.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTitlesFileBytes)
        return {};
    return DecodeTitles(process, file.readAll());
}

} // namespace RegistryDetail
