/*
 * Builds the "Please Wait" window and places it so that its outer frame's bottom edge lies on the
 * main window's and its left edge at the panel's left. PlaceOver positions it before it is shown,
 * guessing the desktop's frame from the main window's. ShowPainted shows it, waits up to a second
 * for the desktop to expose it, then moves it again using its real frame and forces a paint, so
 * the window is visible before the caller holds the event loop back.
 */
#include "billing/wait_window.h"

#include "widgets/controls.h"
#include "widgets/fixed_size_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QWindow>

namespace {

// How long to wait for the desktop to map the window before painting anyway.
constexpr int kExposeWaitMs = 1000;

} // namespace

Wait::Wait(QWidget* mainWindow, QWidget* panel)
    : QWidget(mainWindow, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      mainWindow_(mainWindow), panel_(panel)
{
    setObjectName(QStringLiteral("Wait"));
    setWindowTitle(QStringLiteral(" Tarvo"));
    // The window is hidden rather than deleted when closed, so its owner decides when it goes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFont(ProgramFont());
    FixWindowSize(this, TwipsToPixels(kWidthTwips), TwipsToPixels(kHeightTwips));
    Label1 = new QLabel(QStringLiteral("Please Wait"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(TwipsRect(36, 576, 1992, 480));
    Label1->setFont(ProgramFont(true));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

// Only the size matters, not the current position: a main frame at y 100 and 600 high, with an
// outer size 200 high, gives y 100 + 600 - 200 = 500.
QPoint Wait::Target(const QSize& outer) const
{
    const QRect main = mainWindow_->frameGeometry();
    const int left = panel_->mapToGlobal(QPoint(0, 0)).x();
    return QPoint(left, main.y() + main.height() - outer.height());
}

void Wait::PlaceOver()
{
    // Until the desktop has framed this window, its frame is taken to be as
    // thick as the main window's.
    const QSize decoration = mainWindow_->frameGeometry().size() - mainWindow_->size();
    move(Target(size() + decoration));
}

void Wait::ShowPainted()
{
    show();
    QElapsedTimer clock;
    clock.start();
    // User input stays queued while waiting, so no click or key reaches the program during the
    // wait; after kExposeWaitMs it goes on unexposed.
    while (!(windowHandle() && windowHandle()->isExposed()) && clock.elapsed() < kExposeWaitMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    // The real frame may differ from PlaceOver's guess, so the target is computed again and the
    // window moves only if it is off.
    const QPoint target = Target(frameGeometry().size());
    if (frameGeometry().topLeft() != target)
        move(target);
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
