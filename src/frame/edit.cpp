#include "frame/edit.h"

#include "accounts/client_panel.h"
#include "accounts/staff_panel.h"
#include "billing/recalculate.h"
#include "billing/time_entry_panel.h"
#include "frame/close_request_filter.h"
#include "frame/controls.h"
#include "frame/icon.h"
#include "frame/link_panel.h"
#include "frame/totals_panel.h"
#include "help/help_panel.h"
#include "help/hover_help.h"
#include "listings/itemize.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace {
Edit* current = nullptr;
} // namespace

Edit::Edit(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    current = this;
    setObjectName(QStringLiteral("Edit"));
    setWindowIcon(ProgramIcon());
    setFont(ProgramFont());
    // The panels fill 9480 x 4980 twips with a margin of 36 all round. A desktop
    // that decorates windows adds its title bar and border outside that area
    // rather than cutting the bottom row of the time-entry panel off.
    setFixedSize(TwipsToPixels(kOuterWidthTwips), TwipsToPixels(kOuterHeightTwips));

    // The time-entry panel comes first so that its hours box leads the tab order.
    Picture1 = new TimeEntryPanel(this);
    ClientFrame = new ClientPanel(this);
    StaffFrame = new StaffPanel(this);
    TotalFrame = new TotalsPanel(this);
    Helpframe = new HelpPanel(this);
    Picture3 = new LinkPanel(this);
    Holdfocus = new QWidget(this);
    Holdfocus->setObjectName(QStringLiteral("Holdfocus"));
    Holdfocus->setGeometry(TwipsRect(8208, 6732, 516, 264));
    Holdfocus->setFocusPolicy(Qt::StrongFocus);

    ConnectItemize(*this);
    ConnectRecalculate(*this);
    WireQuickHelp(this, Helpframe);

    closeRequests_ = std::make_unique<CloseRequestFilter>(*this, &Edit::EndProgram);
    closeRequests_->Install();
}

Edit::~Edit()
{
    if (current == this)
        current = nullptr;
}

Edit* Edit::Current()
{
    return current;
}

void Edit::EndProgram()
{
    // Every event loop returns, the nested loops of modal windows included,
    // and one opened after this returns at once.
    QCoreApplication::exit(0);
    // Each other window is closed as its own close box would: a handler that
    // waited in it goes on as cancelled (a question answered Cancel, no name
    // picked, a print under way abandoned rather than sent) and returns.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window != current && window->isVisible())
            window->close();
    }
}

void Edit::CenterOnScreen()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize outer = frameGeometry().size();
    move(area.x() + (area.width() - outer.width()) / 2,
         area.y() + (area.height() - outer.height()) / 2);
    // Until then frameGeometry() is the bare window.
    centerWhenFramed_ = !windowHandle() || !windowHandle()->isExposed();
}

void Edit::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (centerWhenFramed_ && windowHandle())
        windowHandle()->installEventFilter(this);
}

bool Edit::eventFilter(QObject* watched, QEvent* event)
{
    // The first exposure comes after the window manager has framed the window.
    if (centerWhenFramed_ && watched == windowHandle() && event->type() == QEvent::Expose
        && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        CenterOnScreen();
    }
    return QWidget::eventFilter(watched, event);
}

void Edit::closeEvent(QCloseEvent* event)
{
    // Every change is already on disk: closing the main window ends the
    // program, whatever other window is open.
    event->accept();
    EndProgram();
}
