#include "app/startup.h"

#include "app/edit.h"
#include "core/actions/recovery.h"
#include "core/disk/data_file.h"
#include "core/journal/journal.h"
#include "core/values/global.h"
#include "core/values/layouts.h"
#include "platform/folder_lock.h"
#include "platform/folders.h"
#include "platform/registry/window_registry.h"
#include "widgets/guarded.h"
#include "widgets/registered_window.h"
#include "widgets/title_clock.h"

#include <memory>
#include <optional>

namespace {

// How long a start waits for a command of the command line that writes: such
// a command is over in a moment, so a lock held longer is something else.
constexpr int kDataFolderWaitMilliseconds = 5000;

// Holds the data folder's lock for as long as the main window lives, which is
// the program's run.
class DataFolderHold : public QObject {
public:
    DataFolderHold(FolderLock lock, QObject* owner) : QObject(owner), lock_(std::move(lock)) {}

private:
    FolderLock lock_;
};

QString DataFolderBusyMessage(const QString& dataFolder)
{
    QString message = QStringLiteral("The data folder \"%1\" is in use by another program: a "
                                     "fendrel-cli command that is changing it, or another copy of "
                                     "this program.")
                          .arg(dataFolder);
    // The copy already running could not be brought forward: say why.
    if (const QString registry = UnusableWindowRegistryFolder(); !registry.isEmpty())
        message += QStringLiteral(" A copy already running could not be shown: the folder \"%1\", "
                                  "through which a new start finds it, is not a folder of this "
                                  "user's own (another user may have made it). Remove it, or set "
                                  "XDG_RUNTIME_DIR to this user's runtime folder.")
                       .arg(registry);
    return message + QStringLiteral("\r\n\r\n")
         + QStringLiteral("The program ends without reading or changing any file. Start it again "
                          "once the other program has finished.");
}

} // namespace

void LoadTotal()
{
    const QString path = Global::Folders().TotalFile();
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

void TakeTitle(Edit& edit, const QString& title)
{
    edit.setWindowTitle(title);
    // Findable from here on, while the window is still hidden.
    RegisterTopLevelWindow(&edit);
    new TitleClock(&edit);
}

bool HoldDataFolder(QObject* owner)
{
    FolderLock lock = LockFolder(Global::DataPath, kDataFolderWaitMilliseconds);
    if (lock.State() == FolderLockState::Busy) {
        ShowMessage(DataFolderBusyMessage(Global::DataPath), QMessageBox::Warning);
        return false;
    }
    // Unavailable: a folder that cannot be opened is reported by the first
    // file read in it; a file system without the lock runs without it.
    new DataFolderHold(std::move(lock), owner);
    return true;
}

bool CheckPreviousInstance(Edit& edit)
{
    const std::optional<QString> title = FirstCopyTitle();
    if (title)
        TakeTitle(edit, *title);
    return title.has_value();
}

Edit* OpenMainWindow(const QString& title)
{
    if (const QString variable = UndecodableDataHomeVariable(); !variable.isEmpty()) {
        ShowMessage(UndecodableDataHomeMessage(variable), QMessageBox::Warning);
        return nullptr;
    }
    auto edit = std::make_unique<Edit>();
    TakeTitle(*edit, title);

    // The first copy takes the data folder before it reads any file of it,
    // and keeps it: a command of the command line that writes waits for no
    // one and refuses while the program holds it.
    if (!HoldDataFolder(edit.get()))
        return nullptr;

    // Without its data folder the program has nothing to work on.
    const bool loaded = Guarded([] {
        // An action stopped half way is put back before any file is read. A
        // record of it that could not be used was set aside: the user hears
        // of it, and the start goes on with the files as they are.
        try {
            RecoverInterruptedChange(Global::DataPath);
        } catch (const JournalSetAside& setAside) {
            CloseAllSlots();
            ShowMessage(setAside.UserMessage(), QMessageBox::Warning);
        }
        LoadTotal();
    });
    if (!loaded)
        return nullptr;
    edit->ShowTotal();
    edit->CenterOnScreen();
    edit->show();
    return edit.release();
}

Edit* Main()
{
    const std::optional<QString> title = StartAsOnlyCopy();
    return title ? OpenMainWindow(*title) : nullptr;
}
