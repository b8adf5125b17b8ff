#include "billing/recalculate.h"

#include "billing/wait_window.h"
#include "core/data_file.h"
#include "core/data_name.h"
#include "core/global.h"
#include "core/journal.h"
#include "core/recalculation.h"
#include "platform/ticks.h"
#include "widgets/guarded.h"
#include "widgets/message_box.h"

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

// Writes the total and lifts the marker; the sentence to show when it fails.
QString SaveRecalculatedTotal(const DataFolders& folders, const Recalculation& result)
{
    try {
        if (result.total) {
            Global::TotalOutstanding = *result.total;
            CloseAllSlots();
            ReplaceDataFile(folders.TotalFile(), Global::TotalOutstanding);
        } else if (result.partlyApplied) {
            // No total to write: the marker stays, so that the next start
            // makes Tot.dat agree with the headers.
            return QString();
        }
        EndRecalculation(folders.data);
    } catch (const DataFileError& error) {
        CloseAllSlots();
        // The headers stand as recalculated; the next start mends Tot.dat.
        return error.UserMessage();
    }
    return QString();
}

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
    QString totalFailure;
    Recalculation result;
    {
        WaitCursor cursor;
        Wait wait(mainWindow, panel);
        wait.PlaceOver();
        wait.ShowPainted();
        if (WaitObserver())
            WaitObserver()(&wait);
        Pause(1000);

        Global::EmptyFileList();
        Global::FileList += ListDataFolder(folders.clients);
        result = RecalculateBills(
            RecalculationFolders{folders.data, folders.clients, folders.staff},
            Global::FileList.mid(1), clientNameText);
        if (result.clientNameBill)
            Global::CurrentClientBill = *result.clientNameBill;
        totalFailure = SaveRecalculatedTotal(folders, result);
        wait.close();
    }
    Global::EmptyFileList();
    if (result.Failed())
        ShowMessage(result.failure, QMessageBox::Warning);
    if (!totalFailure.isEmpty())
        ShowMessage(totalFailure, QMessageBox::Warning);
    return result.clientNameBill.has_value();
}
