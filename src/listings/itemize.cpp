#include "listings/itemize.h"

#include "core/reading/listing.h"
#include "core/values/global.h"
#include "listings/lister.h"
#include "widgets/guarded.h"

#include <QCoreApplication>
#include <QEventLoop>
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

} // namespace

void Itemize(QWidget* mainWindow, ListingKind kind, const DataFolders& folders,
             const ListingState& state)
{
    Lister lister(mainWindow);
    if (mainWindow)
        lister.move(mainWindow->pos());
    lister.Text1->clear();
    lister.show();
    lister.activateWindow();
    lister.Text1->setFocus();
    WaitUntilExposed(lister);
    lister.repaint();

    // Undo steps for every appended piece would only cost time and memory.
    lister.Text1->setUndoRedoEnabled(false);
    const bool built = Guarded([&] {
        Global::ListKind = kind;
        if (kind != ListingKind::ClientCharges)
            Global::FileList = FileListOf(ListedFolder(kind, folders));
        const ListingSource source =
            ListingSourceOf(kind, folders, state.client, state.clientBill,
                            state.totalOutstanding, Global::FileList);
        lister.SetSource(source);
        BuildListing(source, [&lister](const QString& piece) { lister.AppendText(piece); });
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
