/*
 * Builds the clients panel and runs its buttons against the current-client state kept in Global.
 * SetClientPanel switches between two states. With a nonzero flag the panel waits for a new name:
 * Add is on and Select reads Select. With zero it shows the chosen client's bill: Delete, Reset
 * and Itemize are on and Select reads Clear. Each switch emits ClientShown with the shown name, or
 * an empty one. The Select button's caption decides what a press does, so it must change together
 * with the state; Delete and Reset share DropClient, which asks first and writes the new total
 * into Global only after the action succeeds.
 */
#include "accounts/client_panel.h"

#include "accounts/pick_list.h"
#include "core/actions/account_actions.h"
#include "core/values/data_name.h"
#include "core/values/global.h"
#include "platform/sound.h"
#include "widgets/guarded.h"
#include "widgets/key_filter_box.h"
#include "widgets/message_box.h"
#include "widgets/release_button.h"

#include <QDateTime>

#include <algorithm>

ClientPanel::ClientPanel(QWidget* parent) : Panel(parent, "ClientFrame", TwipsRect(36, 36, 5160, 1416),
            QStringLiteral("Clients"))
{
    Label4 = MakeCaption(this, "Label4", QStringLiteral("Clients"), TwipsRect(72, 36, 1092, 264),
                         true);
    Label2 = MakeCaption(this, "Label2", QStringLiteral("Client Name"),
                         TwipsRect(72, 324, 2568, 300));
    Label1 = MakeCaption(this, "Label1", QStringLiteral("Charges to date"),
                         TwipsRect(3276, 324, 1596, 300));
    auto* nameBox = new KeyFilterBox(this, "ClientNameBox", TwipsRect(72, 576, 2928, 300), 50);
    nameBox->SetKeyPress([this](const QString& typed) { return ClientNameBox_KeyPress(typed); });
    ClientNameBox = nameBox;
    ClientBill = MakeValueLabel(this, "ClientBill", TwipsRect(3276, 576, 1776, 300), Qt::AlignRight);
    ClientBill->setAccessibleName(QStringLiteral("Charges to date"));
    ClientAdd = MakeButton(this, "ClientAdd", QStringLiteral("Add"), TwipsRect(72, 972, 948, 300), QStringLiteral("client"));
    ClientSelect = MakeButton(this, "ClientSelect", QStringLiteral("Select"),
                              TwipsRect(1044, 972, 984, 300), QStringLiteral("client"));
    ClientDelete = MakeButton(this, "ClientDelete", QStringLiteral("Delete"),
                              TwipsRect(2052, 972, 948, 300), QStringLiteral("client"));
    ClientReset = MakeButton(this, "ClientReset", QStringLiteral("Reset"),
                             TwipsRect(3276, 972, 876, 300), QStringLiteral("client account"));
    Itemize0 = MakeButton(this, "Itemize0", QStringLiteral("Itemize"),
                          TwipsRect(4176, 972, 876, 300), QStringLiteral("client charges"));
    // Nothing is chosen yet, so the three buttons that act on a chosen client start off, as
    // SetClientPanel(1) would leave them.
    ClientDelete->setEnabled(false);
    ClientReset->setEnabled(false);
    Itemize0->setEnabled(false);

    connect(ClientAdd, &ReleaseButton::Released, this, [this] { ClientAdd_MouseUp(); });
    connect(ClientSelect, &ReleaseButton::Released, this, [this] { ClientSelect_MouseUp(); });
    connect(ClientDelete, &ReleaseButton::Released, this, [this] { ClientDelete_MouseUp(); });
    connect(ClientReset, &ReleaseButton::Released, this, [this] { ClientReset_MouseUp(); });
    connect(Itemize0, &ReleaseButton::Released, this,
            [this] { emit ListingRequested(ListingKind::ClientCharges); });
}

void ClientPanel::SetClientPanel(qint16 flag)
{
    if (flag != 0) {
        ClientNameBox->setText(QString());
        ClientNameBox->setEnabled(true);
        ClientBill->setText(QString());
        ClientAdd->setEnabled(true);
        ClientDelete->setEnabled(false);
        ClientReset->setEnabled(false);
        ClientSelect->setText(QStringLiteral("Select"));
        Itemize0->setEnabled(false);
        emit ClientShown(QString());
    } else {
        // ShowBill reads Global::CurrentClientBill, so that value must already hold the chosen
        // client's bill before the panel switches to this state.
        ShowBill();
        ClientAdd->setEnabled(false);
        ClientNameBox->setEnabled(false);
        ClientDelete->setEnabled(true);
        ClientReset->setEnabled(true);
        ClientSelect->setText(QStringLiteral("Clear"));
        Itemize0->setEnabled(true);
        emit ClientShown(ClientNameBox->text());
    }
}

void ClientPanel::ShowBill()
{
    ClientBill->setText(FormatMoney(Global::CurrentClientBill));
}

void ClientPanel::ClientAdd_MouseUp()
{
    emit FocusReturned();
    Refusal refusal;
    // If Guarded returns false, the panel and the globals are left as they were.
    if (!Guarded([&] {
            refusal = AddClient(Global::Folders(), ClientNameBox->text(), Global::TotalOutstanding,
                                QDateTime::currentDateTime());
        }))
        return;
    switch (refusal.kind()) {
    case RefusalKind::None:
        // The added client is not selected; the panel goes back to an empty name, ready for the
        // next one.
        SetClientPanel(1);
        emit FocusReturned();
        return;
    // An empty name gets no message, only the sound and the focus back in the box.
    case RefusalKind::EmptyName:
        PlayAsterisk();
        ClientNameBox->setFocus();
        return;
    default:
        PlayAsterisk();
        ShowMessage(refusal.sentence());
        return;
    }
}

bool ClientPanel::ClientNameBox_KeyPress(const QString& typed)
{
    if (typed == QStringLiteral("\r")) {
        ClientAdd_MouseUp();
        return true;
    }
    // The typed text may hold several characters, and one refused character refuses all of it.
    if (std::any_of(typed.begin(), typed.end(), IsRefusedNameKey)) {
        PlayAsterisk();
        return true;
    }
    return false;
}

bool ClientPanel::DropClient(bool fresh, const QString& question)
{
    emit FocusReturned();
    PlayAsterisk();
    if (!AskOkCancel(question))
        return false;
    // The old account goes to the archive and an empty one takes its place
    // (or the name goes), together with the new total, or nothing changes.
    Money total;
    const bool dropped = Guarded([&] {
        // Both actions take the same arguments and return the new total outstanding, so one call
        // serves either.
        const auto action = fresh ? &ResetClient : &DeleteClient;
        total = action(Global::Folders(), Global::CurrentClient, Global::CurrentClientBill,
                       Global::TotalOutstanding, QDateTime::currentDateTime());
    });
    if (!dropped)
        return false;
    // Reached only after success, so a failed action leaves the total and the bill untouched. The
    // zero bill is what Reset's ShowBill then displays.
    Global::TotalOutstanding = total;
    emit TotalChanged();
    Global::CurrentClientBill = Money{};
    return true;
}

void ClientPanel::ClientDelete_MouseUp()
{
    if (DropClient(false, QStringLiteral(" Are you sure you want to delete this client? ")))
        SetClientPanel(1);
}

void ClientPanel::ClientReset_MouseUp()
{
    // Reset keeps the client shown, now with its emptied account.
    if (DropClient(true, QStringLiteral(" Are you sure you want to reset this account? ")))
        ShowBill();
}

void ClientPanel::ChooseClient()
{
    // Forcing the caption makes the press open the pick list even while a client is shown, where
    // the button would otherwise clear it.
    ClientSelect->setText(QStringLiteral("Select"));
    ClientSelect_MouseUp();
}

void ClientPanel::ClientSelect_MouseUp()
{
    emit FocusReturned();
    if (ClientSelect->text() == QStringLiteral("Select")) {
        // The pick list gets the name box and the addresses of the current client and bill to
        // fill, and a callback that moves the panel to the shown-client state.
        PickList::Run(window(), PickListSetup{"ClientPicklist", 4116, 4008, Global::ClientsPath,
                                              ClientNameBox, &Global::CurrentClient,
                                              &Global::CurrentClientBill,
                                              [this] { SetClientPanel(0); },
                                              QStringLiteral("Choose a client"),
                                              QStringLiteral("Clients")});
        return;
    }
    // Caption Clear: back to the empty-name state; Global::CurrentClient itself is not reset here.
    SetClientPanel(1);
    emit FocusReturned();
}
