#include "frame/startup.h"

#include "core/clock_stamp.h"
#include "core/data_file.h"
#include "core/data_name.h"
#include "core/global.h"
#include "core/journal.h"
#include "core/layouts.h"
#include "frame/edit.h"
#include "frame/message_box.h"
#include "frame/registered_window.h"
#include "frame/title_clock.h"
#include "frame/totals_panel.h"
#include "platform/folders.h"
#include "platform/window_registry.h"

#include <QDateTime>
#include <memory>

void SetUpIdentity()
{
    Global::AppTitle = kAppTitle;
    Global::AppPath = ProgramFolder();
    Global::UserName = LogonUserName();
}

void SetUpDataFolders(const QString& specialFolder, const QString& fallbackRoot)
{
    Global::DataPath = BuildDataPath(specialFolder, Global::UserName, fallbackRoot);
    Global::StaffPath = Global::DataPath + QStringLiteral("Staff/");
    MakeFolder(Global::StaffPath);
    Global::ClientsPath = Global::DataPath + QStringLiteral("Clients/");
    MakeFolder(Global::ClientsPath);
}

void LoadTotal()
{
    const QString path = Global::DataPath + QStringLiteral("Tot.dat");
    OpenDataFile(path);
    DataSlot& file = Slot(1);
    const qint64 length = file.Length();
    // Empty (new) or cut short: no total can be read from it.
    Global::TotalOutstanding = length < kMoneyBytes ? Money{} : file.ReadMoney();
    CloseAllSlots();
    // Anything but exactly one value is rewritten as that value, in one step.
    if (length != kMoneyBytes)
        ReplaceDataFile(path, Global::TotalOutstanding);
}

bool CheckPreviousInstance(Edit& edit)
{
    // One reading of the clock for both titles, so that they are a minute apart.
    const RunningCopyTitles titles =
        RunningCopyTitlesAt(Global::AppTitle, QDateTime::currentDateTime());
    if (const auto running = FindWindowByTitle({titles.present, titles.earlier})) {
        ShowRegisteredWindow(*running, ShowCommand::Normal);
        return false;
    }
    edit.setWindowTitle(titles.present);
    // Findable from here on, while the window is still hidden.
    RegisterTopLevelWindow(&edit);
    new TitleClock(&edit);
    return true;
}

Edit* Main()
{
    SetUpIdentity();
    SetUpDataFolders(GetSpecialFolder(kAppDataFolder, 0));

    auto edit = std::make_unique<Edit>();
    if (!CheckPreviousInstance(*edit))
        return nullptr;

    try {
        // An action stopped half way is put back before any file is read.
        RecoverInterruptedChange(Global::DataPath);
        LoadTotal();
    } catch (const DataFileError& error) {
        // Without its data folder the program has nothing to work on.
        CloseAllSlots();
        ShowMessage(error.UserMessage(), QMessageBox::Warning);
        return nullptr;
    }
    edit->TotalFrame->Total->setText(FormatMoney(Global::TotalOutstanding));
    edit->CenterOnScreen();
    edit->show();
    return edit.release();
}
