#include "app/only_copy.h"

#include "core/disk/private_folder.h"
#include "core/values/clock_stamp.h"
#include "core/values/data_name.h"
#include "core/values/global.h"
#include "platform/folders.h"
#include "platform/registry/window_registry.h"

#include <QDateTime>

void SetUpIdentity()
{
    Global::AppTitle = kAppTitle;
    Global::AppPath = ProgramFolder();
    Global::UserName = LogonUserName();
}

void SetUpDataFolders(const QString& specialFolder, const QString& fallbackRoot)
{
    Global::DataPath = BuildDataPath(specialFolder, Global::UserName, fallbackRoot);
    Global::StaffPath = Global::DataPath + kStaffFolder;
    MakePrivateFolder(Global::StaffPath);
    Global::ClientsPath = Global::DataPath + kClientsFolder;
    MakePrivateFolder(Global::ClientsPath);
}

std::optional<QString> FirstCopyTitle()
{
    // One reading of the clock for both titles, so that they are a minute apart.
    const RunningCopyTitles titles =
        RunningCopyTitlesAt(Global::AppTitle, QDateTime::currentDateTime());
    if (const auto running = FindWindowByTitle({titles.present, titles.earlier})) {
        ShowRegisteredWindow(*running, ShowCommand::Normal, LaunchActivationToken());
        return std::nullopt;
    }
    return titles.present;
}

std::optional<QString> StartAsOnlyCopy()
{
    SetUpIdentity();
    // A data home that cannot be named leaves the data folder unset; the
    // first copy says so once it can show a message.
    if (UndecodableDataHomeVariable().isEmpty())
        SetUpDataFolders(SpecialFolderPath(kAppDataFolder));
    return FirstCopyTitle();
}
