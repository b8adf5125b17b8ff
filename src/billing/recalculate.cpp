#include "billing/recalculate.h"

#include "billing/wait_window.h"
#include "core/actions/recalculation.h"
#include "core/actions/recovery.h"
#include "core/disk/data_file.h"
#include "core/journal/journal.h"
#include "core/values/global.h"
#include "platform/ticks.h"
#include "widgets/guarded.h"

#include <QApplication>

namespace {

std::function<void(QWidget*)>& WaitObserver()
{
    static std::function<void(QWidget*)> observer;
    return observer;
}

// The wait cursor over every window of the program for as long as it lives.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

void SetWaitObserver(std::function<void(QWidget*)> observer)
{
    WaitObserver() = std::move(observer);
}

bool Recalculate(QWidget* mainWindow, QWidget* panel, const DataFolders& folders,
                 const QString& clientNameText)
{
    // A change whose undo could not finish is put back first, so that its
    // journal can never later undo what this run writes.
    if (!Guarded([&] { RecoverInterruptedChange(folders.data); }))
        return false;
    // A failure unwinds the Wait window and the cursor before its message.
    bool billChanged = false;
    Guarded([&] {
        Recalculation result;
        {
            WaitCursor cursor;
            Wait wait(mainWindow, panel);
            wait.PlaceOver();
            wait.ShowPainted();
            if (WaitObserver())
                WaitObserver()(&wait);
            Pause(1000);
            // No listing window is open while the main window takes input:
            // whatever the shared file list held is stale.
            Global::EmptyFileList();
            result = RecalculateBills(folders,
                                      ListDataFiles(folders.clients, UnreadableFolder::Throws),
                                      clientNameText, QDateTime::currentDateTime());
            wait.close();
        }
        if (result.clientNameBill) {
            Global::CurrentClientBill = *result.clientNameBill;
            billChanged = true;
        }
        Global::TotalOutstanding = result.total;
    });
    Global::EmptyFileList();
    return billChanged;
}
