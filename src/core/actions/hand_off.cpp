/*
 * Hands a link to the launcher program through a file in the data folder, then starts the launcher
 * without waiting.
 */
#include "core/actions/hand_off.h"

#include "core/disk/data_file.h"
#include "core/values/ansi_text.h"
#include "core/values/global.h"

#include <QProcess>

QString ShortPath(const QString& path)
{
    return path;
}

bool IsOneLink(QByteArrayView content)
{
    return !content.contains('\0') && !content.startsWith('-');
}

void OpenLink(const QString& link)
{
    // A link with a character Windows-1252 cannot hold is dropped, and no file is written.
    const std::optional<QByteArray> bytes = ToAnsi(link);
    if (!bytes)
        return;

    OpenDataFile(Global::DataPath + kHandOffFileName);
    DataSlot& file = Slot(1);
    // An older file left by a launch that never happened may be longer.
    file.SetLength(0);
    file.Write(*bytes);
    // The file is closed before the launcher starts, so that it reads the whole link.
    file.Close();

    (void)QProcess::startDetached(ShortPath(Global::AppPath + kLauncherFileName), {});
}
