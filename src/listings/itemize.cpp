#include "listings/itemize.h"

#include "accounts/client_panel.h"
#include "accounts/staff_panel.h"
#include "billing/time_entry_panel.h"
#include "core/global.h"
#include "core/listing.h"
#include "frame/edit.h"
#include "frame/guarded.h"
#include "frame/release_button.h"
#include "frame/totals_panel.h"
#include "listings/lister.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWindow>

namespace {

// How long the handler waits for the window system to put the new window on
// the screen, so that the listing is seen growing; it goes on regardless after.
constexpr int kExposeWaitMs = 500;

// Quits its loop when the watched window is exposed.
class ExposeWatch : public QObject {
public:
    explicit ExposeWatch(QEventLoop& loop) : loop_(loop) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
            loop_.quit();
        return false;
    }

private:
    QEventLoop& loop_;
};

void WaitUntilExposed(QWidget& window)
{
    QWindow* handle = window.windowHandle();
    if (!handle || handle->isExposed())
        return;
    QEventLoop loop;
    ExposeWatch watch(loop);
    handle->installEventFilter(&watch);
    QTimer::singleShot(kExposeWaitMs, &loop, &QEventLoop::quit);
    // No user input is handled while the listing is built.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    handle->removeEventFilter(&watch);
}

QString FolderOf(qint16 index)
{
    return index == 1 ? Global::StaffPath : Global::ClientsPath;
}

} // namespace

void Itemize_MouseUp(qint16 index)
{
    Edit* edit = Edit::Current();
    if (edit)
        edit->Picture1->InHrs->setFocus();

    Lister lister(edit);
    if (edit)
        lister.move(edit->pos());
    lister.Text1->clear();
    lister.show();
    lister.activateWindow();
    lister.Text1->setFocus();
    WaitUntilExposed(lister);
    lister.repaint();

    // Undo steps for every appended piece would only cost time and memory.
    lister.Text1->setUndoRedoEnabled(false);
    const bool built = Guarded([&] {
        Global::ListKind = index;
        if (index != 0) {
            Global::EmptyFileList();
            Global::FileList = FileListOf(FolderOf(index));
        }
        BuildListing(CurrentListingSource(index),
                     [&lister](const QString& piece) { lister.AppendText(piece); });
    });
    if (!built) {
        // A listing cut short is neither shown as complete nor printed.
        lister.reject();
        return;
    }
    lister.FlushText();
    lister.Text1->setUndoRedoEnabled(true);
    lister.ShowEnd();

    // Modality is given to a hidden window only.
    lister.hide();
    lister.exec();
}

void ConnectItemize(Edit& edit)
{
    const std::pair<ReleaseButton*, qint16> buttons[] = {
        {edit.ClientFrame->Itemize0, 0},
        {edit.StaffFrame->Itemize1, 1},
        {edit.TotalFrame->Itemize2, 2},
    };
    for (const auto& [button, index] : buttons) {
        QObject::connect(button, &ReleaseButton::Released, &edit,
                         [index = index] { Itemize_MouseUp(index); });
    }
}
