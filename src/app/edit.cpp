#include "app/edit.h"

#include "accounts/client_panel.h"
#include "accounts/staff_panel.h"
#include "app/link_panel.h"
#include "app/totals_panel.h"
#include "billing/recalculate.h"
#include "billing/time_entry_panel.h"
#include "core/values/global.h"
#include "help/help_panel.h"
#include "help/hover_help.h"
#include "listings/itemize.h"
#include "widgets/close_request_filter.h"
#include "widgets/controls.h"
#include "widgets/fixed_size_window.h"
#include "widgets/hold_focus.h"
#include "widgets/icon.h"
#include "widgets/release_button.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

Edit::Edit(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Edit"));
    setWindowIcon(ProgramIcon());
    setFont(ProgramFont());
    // The panels fill 9480 x 4980 twips with a margin of 36 all round. A desktop
    // that decorates windows adds its title bar and border outside that area
    // rather than cutting the bottom row of the time-entry panel off.
    FixWindowSize(this, TwipsToPixels(kOuterWidthTwips), TwipsToPixels(kOuterHeightTwips));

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
    Holdfocus->setAccessibleName(kHoldfocusName);

    Connect();
    WireQuickHelp(this, Helpframe);

    closeRequests_ = std::make_unique<CloseRequestFilter>(*this, [this] { EndProgram(); });
    closeRequests_->Install();
}

Edit::~Edit() = default;

void Edit::Connect()
{
    connect(ClientFrame, &ClientPanel::ClientShown, Picture1->InClient, &QLabel::setText);
    connect(ClientFrame, &ClientPanel::TotalChanged, this, &Edit::ShowTotal);
    connect(ClientFrame, &ClientPanel::FocusReturned, this, &Edit::FocusHours);
    connect(ClientFrame, &ClientPanel::ListingRequested, this, &Edit::Itemize);

    connect(StaffFrame, &StaffPanel::StaffShown, Picture1->InStaff, &QLabel::setText);
    connect(StaffFrame, &StaffPanel::FocusReturned, this, &Edit::FocusHours);
    connect(StaffFrame, &StaffPanel::ListingRequested, this, &Edit::Itemize);

    connect(Picture1, &TimeEntryPanel::ChooseClientRequested, ClientFrame,
            &ClientPanel::ChooseClient);
    connect(Picture1, &TimeEntryPanel::ChooseStaffRequested, StaffFrame, &StaffPanel::ChooseStaff);
    connect(Picture1, &TimeEntryPanel::Posted, this, [this] {
        ShowTotal();
        ClientFrame->ShowBill();
    });

    connect(TotalFrame->Itemize2, &ReleaseButton::Released, this,
            [this] { Itemize(ListingKind::ClientTotals); });
    connect(TotalFrame->ReCalc, &ReleaseButton::Released, this, &Edit::Recalculate);
}

void Edit::FocusHours()
{
    Picture1->InHrs->setFocus();
}

void Edit::ShowTotal()
{
    TotalFrame->Total->setText(FormatMoney(Global::TotalOutstanding));
}

void Edit::Itemize(ListingKind kind)
{
    FocusHours();
    ::Itemize(this, kind, Global::Folders(),
              ListingState{Global::CurrentClient, Global::CurrentClientBill,
                           Global::TotalOutstanding});
}

void Edit::Recalculate()
{
    FocusHours();
    const bool billChanged =
        ::Recalculate(this, TotalFrame, Global::Folders(), ClientFrame->ClientNameBox->text());
    if (billChanged)
        ClientFrame->ShowBill();
    ShowTotal();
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
        if (window != this && window->isVisible())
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
