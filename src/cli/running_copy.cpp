/*
 * Tells whether a billing program is already running on a data folder. It goes through the
 * registered windows whose title starts with the program's title and works out, for each, the data
 * folder its process would find from its own environment, comparing both as canonical paths.
 */
#include "cli/running_copy.h"

#include "core/values/data_path.h"
#include "core/values/global.h"
#include "platform/folders.h"
#include "platform/registry/window_registry.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <optional>

namespace {

// The data folder that the process `process` finds at its start, from the
// environment it was started with; nullopt when that cannot be read.
std::optional<QString> DataFolderOf(qint64 process)
{
    QFile file(QStringLiteral("/proc/%1/environ").arg(process));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QHash<QByteArray, QString> variables;
    // The environment holds NUL-separated NAME=value pairs; pairs with no '=' or with an empty
    // name are skipped.
    for (const QByteArray& pair : file.readAll().split('\0')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals > 0)
            variables.insert(pair.left(equals), QFile::decodeName(pair.mid(equals + 1)));
    }
    const QString special = SpecialFolderPathIn(
        kAppDataFolder, [&](const char* name) { return variables.value(QByteArray(name)); });
    return DataPathWithin(special, LogonUserName());
}

QString Canonical(const QString& folder)
{
    // canonicalFilePath is empty for a path that does not exist, so the absolute path is compared
    // instead.
    const QString real = QFileInfo(folder).canonicalFilePath();
    return real.isEmpty() ? QFileInfo(folder).absoluteFilePath() : real;
}

} // namespace

bool BillingProgramRunsOn(const QString& dataFolder)
{
    const QString wanted = Canonical(dataFolder);
    for (const RegisteredWindow& window : ListRegisteredWindows()) {
        if (!window.title.startsWith(kAppTitle, Qt::CaseInsensitive))
            continue;
        const std::optional<QString> used = DataFolderOf(window.process);
        // A process whose environment cannot be read counts as running on the folder.
        if (!used || Canonical(*used) == wanted)
            return true;
    }
    return false;
}
