#include "accounts/staff_panel.h"

#include "frame/key_filter_box.h"
#include "accounts/pick_list.h"
#include "billing/time_entry_panel.h"
#include "core/data_file.h"
#include "core/data_name.h"
#include "core/global.h"
#include "core/journal.h"
#include "core/layouts.h"
#include "frame/edit.h"
#include "frame/guarded.h"
#include "frame/message_box.h"
#include "frame/release_button.h"
#include "platform/sound.h"

#include <algorithm>

namespace {

const QString kNoRate = QStringLiteral(" Please enter the charge rate. ");
const QString kZeroRate =
    QStringLiteral("Charge rate is zero or contains characters other than numbers!.");
const QString kRateTooLarge = QStringLiteral(" The charge rate is too large. ");
const QString kRateCharacters = QStringLiteral("1234567890.");

TimeEntryPanel* TimeEntry()
{
    return Edit::Current()->Picture1;
}

void FocusHours()
{
    TimeEntry()->InHrs->setFocus();
}

QString RateFileOf(const QString& name)
{
    return Global::StaffPath + name + QStringLiteral(".dat");
}

} // namespace

StaffPanel::StaffPanel(QWidget* parent) : Panel(parent, "StaffFrame", TwipsRect(36, 1548, 5160, 1416))
{
    Label5 = MakeCaption(this, "Label5", QStringLiteral("Charge Rates"),
                         TwipsRect(72, 36, 1416, 264), true);
    StaffLabel = MakeCaption(this, "StaffLabel", QStringLiteral("Staff or Department Name"),
                             TwipsRect(72, 324, 2568, 300));
    StaffCostLabel = MakeCaption(this, "StaffCostLabel", QStringLiteral("Charge Rate"),
                                 TwipsRect(3276, 324, 1596, 300));
    auto* nameBox = new KeyFilterBox(this, "StaffNameBox", TwipsRect(72, 576, 2928, 300), 50);
    nameBox->SetKeyPress([this](const QString& typed) { return StaffNameBox_KeyPress(typed); });
    nameBox->SetKeyUp([this] { StaffNameBox_KeyUp(); });
    StaffNameBox = nameBox;
    auto* costBox = new KeyFilterBox(this, "StaffCostBox", TwipsRect(3312, 576, 1776, 300), 0);
    costBox->SetKeyPress([this](const QString& typed) { return StaffCostBox_KeyPress(typed); });
    StaffCostBox = costBox;
    StaffAdd = MakeButton(this, "StaffAdd", QStringLiteral("Add"), TwipsRect(72, 972, 948, 300));
    StaffSelect = MakeButton(this, "StaffSelect", QStringLiteral("Select"),
                             TwipsRect(1044, 972, 984, 300));
    StaffDelete = MakeButton(this, "StaffDelete", QStringLiteral("Delete"),
                             TwipsRect(2052, 972, 948, 300));
    StaffUpdate = MakeButton(this, "StaffUpdate", QStringLiteral("Change"),
                             TwipsRect(3312, 972, 876, 300));
    Itemize1 = MakeButton(this, "Itemize1", QStringLiteral("Itemize"),
                          TwipsRect(4212, 972, 876, 300));
    StaffDelete->setEnabled(false);
    StaffUpdate->setEnabled(false);

    connect(StaffAdd, &ReleaseButton::Released, this, [this] { StaffAdd_MouseUp(); });
    connect(StaffSelect, &ReleaseButton::Released, this, [this] { StaffSelect_MouseUp(); });
    connect(StaffDelete, &ReleaseButton::Released, this, [this] { StaffDelete_MouseUp(); });
    connect(StaffUpdate, &ReleaseButton::Released, this, [this] { StaffUpdate_MouseUp(); });
}

void StaffPanel::SetStaffPanel(qint16 flag)
{
    if (flag != 0) {
        StaffCostBox->setText(QString());
        StaffDelete->setEnabled(false);
        StaffUpdate->setEnabled(false);
        StaffNameBox->setEnabled(true);
        StaffAdd->setEnabled(true);
        TimeEntry()->InStaff->setText(QString());
        StaffNameBox->setText(QString());
        StaffSelect->setText(QStringLiteral("Select"));
    } else {
        StaffCostBox->setText(FormatMoney(Global::CurrentRate));
        StaffDelete->setEnabled(true);
        StaffUpdate->setEnabled(true);
        StaffNameBox->setEnabled(false);
        StaffAdd->setEnabled(false);
        TimeEntry()->InStaff->setText(StaffNameBox->text());
        StaffSelect->setText(QStringLiteral("Clear"));
    }
}

void StaffPanel::StaffAdd_MouseUp()
{
    FocusHours();
    const QString name = StaffNameBox->text();
    if (name.isEmpty()) {
        PlayAsterisk();
        StaffNameBox->setFocus();
        return;
    }
    const QString rateText = StaffCostBox->text();
    if (rateText.isEmpty()) {
        ShowMessage(kNoRate);
        StaffCostBox->setFocus();
        return;
    }
    if (ReadNumber(rateText) == 0) {
        ShowMessage(kZeroRate);
        StaffCostBox->setFocus();
        return;
    }
    const std::optional<Money> rate = RateFromText(rateText);
    if (!rate) {
        ShowMessage(kRateTooLarge);
        StaffCostBox->setFocus();
        return;
    }
    if (const DataNameProblem problem = CheckDataName(name); problem != DataNameProblem::None) {
        PlayAsterisk();
        ShowMessage(DataNameRefusal(problem));
        return;
    }
    if (DataFileExists(Global::StaffPath, name + QStringLiteral(".dat"))) {
        PlayAsterisk();
        ShowMessage(kDuplicateNameMessage);
        return;
    }
    // Made whole under a hidden name and only then named, never over
    // anything: a failure leaves no file, not even an empty one.
    const QString path = RateFileOf(name);
    const bool written = Guarded([&] {
        AllOrNothing(Global::DataPath, [&](JournaledChange& change) {
            change.Keep(path);
            change.Begin();
            CreateDataFile(path, EncodeMoney(*rate));
        });
    });
    if (written)
        SetStaffPanel(1);
}

bool StaffPanel::StaffNameBox_KeyPress(const QString& typed)
{
    if (typed == QStringLiteral("\r")) {
        StaffAdd_MouseUp();
        return true;
    }
    if (std::any_of(typed.begin(), typed.end(), IsRefusedNameKey)) {
        PlayAsterisk();
        return true;
    }
    return false;
}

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
    FocusHours();
    // Posted charges keep their amounts; a file already gone changes nothing.
    // A file that cannot be deleted keeps the name picked, with a message.
    const QString path = RateFileOf(Global::CurrentStaff);
    const bool deleted = Guarded([&] {
        AllOrNothing(Global::DataPath, [&](JournaledChange& change) {
            if (!change.Keep(path))
                return;
            change.Begin();
            RemoveDataFile(path);
        });
    });
    if (deleted)
        SetStaffPanel(1);
}

void StaffPanel::StaffUpdate_MouseUp()
{
    FocusHours();
    // None of Add's checks: an empty or non-numeric text stores 0.00.
    const std::optional<Money> rate = RateFromText(StaffCostBox->text());
    if (!rate) {
        ShowMessage(kRateTooLarge);
        StaffCostBox->setFocus();
        return;
    }
    // Written in place under the journal, so that it needs no new disk space
    // and the file holds the old rate or the new one after any stop.
    const QString path = RateFileOf(Global::CurrentStaff);
    const bool changed = Guarded([&] {
        AllOrNothing(Global::DataPath, [&](JournaledChange& change) {
            change.Keep(path);
            change.Begin();
            OverwriteDataFile(path, EncodeMoney(*rate));
        });
    });
    if (!changed)
        return;
    Global::CurrentRate = *rate;
    SetStaffPanel(0);
}

void StaffPanel::StaffSelect_MouseUp()
{
    FocusHours();
    if (StaffSelect->text() == QStringLiteral("Select")) {
        PickList::Run(PickListSetup{
            "StaffPicklist", 4128, 4044, Global::StaffPath, StaffNameBox, TimeEntry()->InStaff,
            &Global::CurrentStaff, &Global::CurrentRate, [this] { SetStaffPanel(0); }, true});
    } else {
        SetStaffPanel(1);
    }
    FocusHours();
}
