/*
 * Builds the charge rates panel and runs its buttons and boxes. Add, Change and Delete call the
 * account actions with the global folders, TotalOutstanding and the current time; Select opens the
 * staff pick list; each outcome moves the panel through SetStaffPanel. Each button handler first
 * emits FocusReturned, and each action runs inside Guarded: when Guarded returns false, the
 * handler stops and the panel keeps its state. The actions return refusals as values, and
 * ShowRefusal turns them into a sound, a message and the focus.
 */
#include "accounts/staff_panel.h"

#include "accounts/pick_list.h"
#include "core/actions/account_actions.h"
#include "core/values/data_name.h"
#include "core/values/global.h"
#include "platform/sound.h"
#include "widgets/guarded.h"
#include "widgets/key_filter_box.h"
#include "widgets/message_box.h"
#include "widgets/release_button.h"

#include <algorithm>

namespace {

// The rate box takes only these characters from a key, besides Backspace; a key that types several
// characters is refused if any one of them is outside this set.
const QString kRateCharacters = QStringLiteral("1234567890.");

} // namespace

StaffPanel::StaffPanel(QWidget* parent) : Panel(parent, "StaffFrame", TwipsRect(36, 1548, 5160, 1416),
            QStringLiteral("Charge Rates"))
{
    Label5 = MakeCaption(this, "Label5", QStringLiteral("Charge Rates"),
                         TwipsRect(72, 36, 1416, 264), true);
    StaffLabel = MakeCaption(this, "StaffLabel", QStringLiteral("Staff or Department Name"),
                             TwipsRect(72, 324, 2568, 300));
    StaffCostLabel = MakeCaption(this, "StaffCostLabel", QStringLiteral("Charge Rate"),
                                 TwipsRect(3276, 324, 1596, 300));
    // 50 is the name's maximum length; the rate box gets 0, which KeyFilterBox takes as no limit.
    auto* nameBox = new KeyFilterBox(this, "StaffNameBox", TwipsRect(72, 576, 2928, 300), 50);
    nameBox->SetKeyPress([this](const QString& typed) { return StaffNameBox_KeyPress(typed); });
    nameBox->SetKeyUp([this] { StaffNameBox_KeyUp(); });
    StaffNameBox = nameBox;
    auto* costBox = new KeyFilterBox(this, "StaffCostBox", TwipsRect(3312, 576, 1776, 300), 0);
    costBox->SetKeyPress([this](const QString& typed) { return StaffCostBox_KeyPress(typed); });
    StaffCostBox = costBox;
    StaffAdd = MakeButton(this, "StaffAdd", QStringLiteral("Add"), TwipsRect(72, 972, 948, 300), QStringLiteral("staff member or department"));
    StaffSelect = MakeButton(this, "StaffSelect", QStringLiteral("Select"),
                             TwipsRect(1044, 972, 984, 300), QStringLiteral("staff member or department"));
    StaffDelete = MakeButton(this, "StaffDelete", QStringLiteral("Delete"),
                             TwipsRect(2052, 972, 948, 300), QStringLiteral("staff member or department"));
    StaffUpdate = MakeButton(this, "StaffUpdate", QStringLiteral("Change"),
                             TwipsRect(3312, 972, 876, 300), QStringLiteral("charge rate"));
    Itemize1 = MakeButton(this, "Itemize1", QStringLiteral("Itemize"),
                          TwipsRect(4212, 972, 876, 300), QStringLiteral("charge rates"));
    // Delete and Change act on a picked name, so they start disabled, as in the cleared state.
    StaffDelete->setEnabled(false);
    StaffUpdate->setEnabled(false);

    connect(StaffAdd, &ReleaseButton::Released, this, [this] { StaffAdd_MouseUp(); });
    connect(StaffSelect, &ReleaseButton::Released, this, [this] { StaffSelect_MouseUp(); });
    connect(StaffDelete, &ReleaseButton::Released, this, [this] { StaffDelete_MouseUp(); });
    connect(StaffUpdate, &ReleaseButton::Released, this, [this] { StaffUpdate_MouseUp(); });
    connect(Itemize1, &ReleaseButton::Released, this,
            [this] { emit ListingRequested(ListingKind::ChargeRates); });
}

// In the cleared branch StaffShown sends "" before the box is emptied; in the selected branch it
// sends the box's text, which the pick list set just before calling this.
void StaffPanel::SetStaffPanel(qint16 flag)
{
    if (flag != 0) {
        StaffCostBox->setText(QString());
        StaffDelete->setEnabled(false);
        StaffUpdate->setEnabled(false);
        StaffNameBox->setEnabled(true);
        StaffAdd->setEnabled(true);
        emit StaffShown(QString());
        StaffNameBox->setText(QString());
        StaffSelect->setText(QStringLiteral("Select"));
    } else {
        StaffCostBox->setText(FormatMoney(Global::CurrentRate));
        StaffDelete->setEnabled(true);
        StaffUpdate->setEnabled(true);
        StaffNameBox->setEnabled(false);
        StaffAdd->setEnabled(false);
        emit StaffShown(StaffNameBox->text());
        StaffSelect->setText(QStringLiteral("Clear"));
    }
}

void StaffPanel::StaffAdd_MouseUp()
{
    emit FocusReturned();
    Refusal refusal;
    if (!Guarded([&] {
            refusal = AddRate(Global::Folders(), StaffNameBox->text(), StaffCostBox->text(),
                              Global::TotalOutstanding, QDateTime::currentDateTime());
        }))
        return;
    // On success the panel is cleared for the next name; a refusal leaves the typed name and rate
    // in place to be corrected.
    if (refusal)
        ShowRefusal(refusal);
    else
        SetStaffPanel(1);
}

void StaffPanel::ShowRefusal(const Refusal& refusal)
{
    // EmptyName only beeps and returns to the name box; the three rate refusals show their
    // sentence and return to the rate box; any other refusal concerns the name, so it beeps and
    // shows the sentence while the focus stays where FocusReturned put it.
    switch (refusal.kind()) {
    case RefusalKind::None:
        return;
    case RefusalKind::EmptyName:
        PlayAsterisk();
        StaffNameBox->setFocus();
        return;
    case RefusalKind::NoRate:
    case RefusalKind::ZeroRate:
    case RefusalKind::RateTooLarge:
        ShowMessage(refusal.sentence());
        StaffCostBox->setFocus();
        return;
    default: // the name
        PlayAsterisk();
        ShowMessage(refusal.sentence());
        return;
    }
}

bool StaffPanel::StaffNameBox_KeyPress(const QString& typed)
{
    // Enter acts as the Add button and is dropped, so the box itself never sees it.
    if (typed == QStringLiteral("\r")) {
        StaffAdd_MouseUp();
        return true;
    }
    // A key that types any refused character is dropped whole, with a beep.
    if (std::any_of(typed.begin(), typed.end(), IsRefusedNameKey)) {
        PlayAsterisk();
        return true;
    }
    return false;
}

// Checked after every key release: once the box has been emptied by hand, Select reads Select
// again, so its next press opens the pick list rather than clearing.
void StaffPanel::StaffNameBox_KeyUp()
{
    if (!StaffNameBox->text().isEmpty())
        return;
    StaffAdd->setText(QStringLiteral("Add"));
    StaffDelete->setEnabled(false);
    StaffSelect->setText(QStringLiteral("Select"));
}

bool StaffPanel::StaffCostBox_KeyPress(const QString& typed)
{
    if (typed == QStringLiteral("\r")) {
        StaffAdd_MouseUp();
        return true;
    }
    // Backspace passes so that the box can delete; Delete never arrives here because it types
    // nothing.
    if (typed == QStringLiteral("\b"))
        return false;
    // Control characters count too: the clipboard shortcuts that type a
    // character (Ctrl+V is character 22) are refused. Shift+Insert types none
    // and pastes, as in any text box.
    const bool refused = std::any_of(typed.begin(), typed.end(),
                                     [](QChar ch) { return !kRateCharacters.contains(ch); });
    if (refused)
        PlayAsterisk();
    return refused;
}

void StaffPanel::StaffDelete_MouseUp()
{
    emit FocusReturned();
    // A file that cannot be deleted keeps the name picked, with a message.
    if (Guarded([] {
            DeleteRate(Global::Folders(), Global::CurrentStaff, Global::TotalOutstanding,
                       QDateTime::currentDateTime());
        }))
        SetStaffPanel(1);
}

void StaffPanel::StaffUpdate_MouseUp()
{
    emit FocusReturned();
    RateChange change;
    if (!Guarded([&] {
            change = ChangeRate(Global::Folders(), Global::CurrentStaff, StaffCostBox->text(),
                                Global::TotalOutstanding, QDateTime::currentDateTime());
        }))
        return;
    // A refused rate keeps the panel selected, with the typed rate still in the box.
    if (change.refusal) {
        ShowRefusal(change.refusal);
        return;
    }
    // CurrentRate takes the rate that ChangeRate returns, and SetStaffPanel(0) rewrites the rate
    // box with it formatted, replacing what was typed.
    Global::CurrentRate = change.rate;
    SetStaffPanel(0);
}

void StaffPanel::ChooseStaff()
{
    // Forcing the caption to Select makes StaffSelect_MouseUp open the pick list even when a name
    // is already picked; a new pick then replaces that name.
    StaffSelect->setText(QStringLiteral("Select"));
    StaffSelect_MouseUp();
}

void StaffPanel::StaffSelect_MouseUp()
{
    emit FocusReturned();
    if (StaffSelect->text() == QStringLiteral("Select")) {
        // 4128 and 4044 twips are the window and list widths. A pick writes the name into
        // StaffNameBox and CurrentStaff and the file's first money value into CurrentRate, then
        // calls SetStaffPanel(0); Cancel leaves all of them alone.
        PickList::Run(window(), PickListSetup{"StaffPicklist", 4128, 4044, Global::StaffPath,
                                              StaffNameBox, &Global::CurrentStaff,
                                              &Global::CurrentRate, [this] { SetStaffPanel(0); },
                                              QStringLiteral("Choose a staff member or department"),
                                              QStringLiteral("Staff members and departments")});
    } else {
        SetStaffPanel(1);
    }
    // Emitted again once the modal pick list has closed, because the focus was in that window
    // while it was open.
    emit FocusReturned();
}
