#include "billing/wait_window.h"

#include "frame/controls.h"
#include "frame/edit.h"
#include "frame/totals_panel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QWindow>

namespace {

// How long to wait for the desktop to map the window before painting anyway.
constexpr int kExposeWaitMs = 1000;

} // namespace

Wait::Wait(Edit* edit)
    : QWidget(edit, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), edit_(edit)
{
    setObjectName(QStringLiteral("Wait"));
    setWindowTitle(QStringLiteral(" Tarvo"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFont(ProgramFont());
    setFixedSize(TwipsToPixels(kWidthTwips), TwipsToPixels(kHeightTwips));
    Label1 = new QLabel(QStringLiteral("Please Wait"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(TwipsRect(36, 576, 1992, 480));
    Label1->setFont(ProgramFont(true));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

QPoint Wait::Target(const QSize& outer) const
{
    const QRect main = edit_->frameGeometry();
    const int left = edit_->TotalFrame->mapToGlobal(QPoint(0, 0)).x();
    return QPoint(left, main.y() + main.height() - outer.height());
}

void Wait::PlaceOver(Edit& edit)
{
    edit_ = &edit;
    // Until the desktop has framed this window, its frame is taken to be as
    // thick as the main window's.
    const QSize decoration = edit.frameGeometry().size() - edit.size();
    move(Target(size() + decoration));
}

void Wait::ShowPainted()
{
    show();
    QElapsedTimer clock;
    clock.start();
    while (!(windowHandle() && windowHandle()->isExposed()) && clock.elapsed() < kExposeWaitMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    const QPoint target = Target(frameGeometry().size());
    if (frameGeometry().topLeft() != target)
        move(target);
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
