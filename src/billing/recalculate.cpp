#include "billing/recalculate.h"

#include "accounts/client_panel.h"
#include "billing/time_entry_panel.h"
#include "billing/wait_window.h"
#include "core/data_file.h"
#include "core/global.h"
#include "core/journal.h"
#include "core/recalculation.h"
#include "frame/edit.h"
#include "frame/guarded.h"
#include "frame/release_button.h"
#include "frame/totals_panel.h"
#include "platform/ticks.h"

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

void ReCalc_MouseUp(Edit& edit)
{
    edit.Picture1->InHrs->setFocus();
    // A change whose undo could not finish is put back first, so that its
    // journal can never later undo what this run writes.
    if (!Guarded([] { RecoverInterruptedChange(Global::DataPath); }))
        return;
    // A failure unwinds the Wait window and the cursor before its message.
    Guarded([&edit] {
        Recalculation result;
        {
            WaitCursor cursor;
            Wait wait(&edit);
            wait.PlaceOver(edit);
            wait.ShowPainted();
            if (WaitObserver())
                WaitObserver()(&wait);
            Pause(1000);

            Global::EmptyFileList();
            Global::FileList += ReadDataFolder(Global::ClientsPath);
            result = RecalculateBills(DataFoldersIn(Global::DataPath), Global::FileList.mid(1),
                                      edit.ClientFrame->ClientNameBox->text());
            wait.close();
        }
        if (result.clientNameBill) {
            Global::CurrentClientBill = *result.clientNameBill;
            edit.ClientFrame->ClientBill->setText(FormatMoney(Global::CurrentClientBill));
        }
        Global::TotalOutstanding = result.total;
        edit.TotalFrame->Total->setText(FormatMoney(Global::TotalOutstanding));
    });
    Global::EmptyFileList();
}

void ConnectRecalculate(Edit& edit)
{
    QObject::connect(edit.TotalFrame->ReCalc, &ReleaseButton::Released, &edit,
                     [&edit] { ReCalc_MouseUp(edit); });
}
