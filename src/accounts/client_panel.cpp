#include "accounts/client_panel.h"

#include "frame/key_filter_box.h"
#include "accounts/pick_list.h"
#include "billing/time_entry_panel.h"
#include "core/archive.h"
#include "core/data_file.h"
#include "core/data_name.h"
#include "core/global.h"
#include "core/journal.h"
#include "core/layouts.h"
#include "frame/edit.h"
#include "frame/guarded.h"
#include "frame/message_box.h"
#include "frame/release_button.h"
#include "frame/save_total.h"
#include "platform/sound.h"

#include <QDateTime>

#include <algorithm>

namespace {

TimeEntryPanel* TimeEntry()
{
    return Edit::Current()->Picture1;
}

void FocusHours()
{
    TimeEntry()->InHrs->setFocus();
}

QString ClientFile(const QString& name)
{
    return Global::ClientsPath + name + QStringLiteral(".dat");
}

// The total after the picked client's charges are dropped. A difference that
// leaves Money's range cannot come from files the program wrote; the total is
// then kept for Recalculate to rebuild.
Money TotalWithout(Money charges)
{
    return SubtractMoney(Global::TotalOutstanding, charges).value_or(Global::TotalOutstanding);
}

// Drops the picked client's account all or nothing: the file is kept in the
// archive (when it holds anything) under a second name, then an empty account
// takes its name when `fresh`, or the name goes; Tot.dat takes `total`. Going
// back needs no new disk space: the old file never leaves its place until the
// new one is whole. Throws DataFileError with every file put back.
void DropAccount(const QString& path, bool fresh, Money total)
{
    AllOrNothing(Global::DataPath, [&](JournaledChange& change) {
        // The archive is the account's business: its failures are told as
        // the account's own, which is what the user asked to change.
        const auto asAccounts = [&](auto&& step) {
            try {
                step();
            } catch (const DataFileError& error) {
                throw DataFileError(fresh ? DataFileError::Action::Write
                                          : DataFileError::Action::Delete,
                                    path, error.errorNumber());
            }
        };
        const std::optional<QByteArray> old = change.Keep(path);
        const bool archived = old && IsWorthArchiving(*old);
        QString archive;
        if (archived) {
            asAccounts([&] {
                archive = ArchivePathFor(Global::ClientsPath, Global::CurrentClient,
                                         QDateTime::currentDateTime());
            });
            change.Keep(archive);
        }
        change.Keep(TotalFilePath());
        change.Begin();
        if (archived)
            asAccounts([&] { KeepInArchive(path, archive, *old); });
        const QByteArray empty = EncodeMoney(Money{});
        if (!fresh)
            RemoveDataFile(path);
        else if (!old)
            CreateDataFile(path, empty);
        else if (archived)
            ReplaceDataFileContent(path, empty); // a new file: the old one is the archive's
        else
            OverwriteDataFile(path, empty);
        OverwriteDataFile(TotalFilePath(), EncodeMoney(total));
    });
}

} // namespace

ClientPanel::ClientPanel(QWidget* parent) : Panel(parent, "ClientFrame", TwipsRect(36, 36, 5160, 1416))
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
    ClientAdd = MakeButton(this, "ClientAdd", QStringLiteral("Add"), TwipsRect(72, 972, 948, 300));
    ClientSelect = MakeButton(this, "ClientSelect", QStringLiteral("Select"),
                              TwipsRect(1044, 972, 984, 300));
    ClientDelete = MakeButton(this, "ClientDelete", QStringLiteral("Delete"),
                              TwipsRect(2052, 972, 948, 300));
    ClientReset = MakeButton(this, "ClientReset", QStringLiteral("Reset"),
                             TwipsRect(3276, 972, 876, 300));
    Itemize0 = MakeButton(this, "Itemize0", QStringLiteral("Itemize"),
                          TwipsRect(4176, 972, 876, 300));
    ClientDelete->setEnabled(false);
    ClientReset->setEnabled(false);
    Itemize0->setEnabled(false);

    connect(ClientAdd, &ReleaseButton::Released, this, [this] { ClientAdd_MouseUp(); });
    connect(ClientSelect, &ReleaseButton::Released, this, [this] { ClientSelect_MouseUp(); });
    connect(ClientDelete, &ReleaseButton::Released, this, [this] { ClientDelete_MouseUp(); });
    connect(ClientReset, &ReleaseButton::Released, this, [this] { ClientReset_MouseUp(); });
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
        TimeEntry()->InClient->setText(QString());
    } else {
        ClientBill->setText(FormatMoney(Global::CurrentClientBill));
        ClientAdd->setEnabled(false);
        ClientNameBox->setEnabled(false);
        ClientDelete->setEnabled(true);
        ClientReset->setEnabled(true);
        ClientSelect->setText(QStringLiteral("Clear"));
        Itemize0->setEnabled(true);
        TimeEntry()->InClient->setText(ClientNameBox->text());
    }
}

void ClientPanel::ClientAdd_MouseUp()
{
    FocusHours();
    const QString name = ClientNameBox->text();
    if (name.isEmpty()) {
        PlayAsterisk();
        ClientNameBox->setFocus();
        return;
    }
    if (const DataNameProblem problem = CheckDataName(name); problem != DataNameProblem::None) {
        PlayAsterisk();
        ShowMessage(DataNameRefusal(problem));
        return;
    }
    if (DataFileExists(Global::ClientsPath, name + QStringLiteral(".dat"))) {
        PlayAsterisk();
        ShowMessage(kDuplicateNameMessage);
        return;
    }
    // Made whole under a hidden name and only then named, never over
    // anything: a failure leaves no file, not even an empty one.
    const QString path = ClientFile(name);
    const bool written = Guarded([&] {
        AllOrNothing(Global::DataPath, [&](JournaledChange& change) {
            change.Keep(path);
            change.Begin();
            CreateDataFile(path, EncodeMoney(Money{}));
        });
    });
    if (!written)
        return;
    SetClientPanel(1);
    FocusHours();
}

bool ClientPanel::ClientNameBox_KeyPress(const QString& typed)
{
    if (typed == QStringLiteral("\r")) {
        ClientAdd_MouseUp();
        return true;
    }
    if (std::any_of(typed.begin(), typed.end(), IsRefusedNameKey)) {
        PlayAsterisk();
        return true;
    }
    return false;
}

void ClientPanel::ClientDelete_MouseUp()
{
    FocusHours();
    PlayAsterisk();
    if (!AskOkCancel(QStringLiteral(" Are you sure you want to delete this client? ")))
        return;
    // A file that is already gone is no reason to keep its charges in the total.
    const Money total = TotalWithout(Global::CurrentClientBill);
    if (!Guarded([&] { DropAccount(ClientFile(Global::CurrentClient), false, total); }))
        return;
    Global::TotalOutstanding = total;
    ShowTotal();
    Global::CurrentClientBill = Money{};
    SetClientPanel(1);
}

void ClientPanel::ClientReset_MouseUp()
{
    FocusHours();
    PlayAsterisk();
    if (!AskOkCancel(QStringLiteral(" Are you sure you want to reset this account? ")))
        return;
    // The old account goes to the archive and an empty one takes its place,
    // together with the new total, or nothing changes at all.
    const Money total = TotalWithout(Global::CurrentClientBill);
    if (!Guarded([&] { DropAccount(ClientFile(Global::CurrentClient), true, total); }))
        return;
    Global::TotalOutstanding = total;
    ShowTotal();
    Global::CurrentClientBill = Money{};
    ClientBill->setText(FormatMoney(Global::CurrentClientBill));
}

void ClientPanel::ClientSelect_MouseUp()
{
    FocusHours();
    if (ClientSelect->text() == QStringLiteral("Select")) {
        PickList::Run(PickListSetup{
            "ClientPicklist", 4116, 4008, Global::ClientsPath, ClientNameBox,
            TimeEntry()->InClient, &Global::CurrentClient, &Global::CurrentClientBill,
            [this] { SetClientPanel(0); }, false});
        return;
    }
    SetClientPanel(1);
    FocusHours();
}
