// Runs one writing action of the real main window on a data folder, in a
// process of its own, so that a test can fail or kill it at any data-file call
// and then look at what the files became:
//
//   reliability_probe <home> <action>    one action through its real button
//   reliability_probe <home> recover     what start-up does before the window
//
// <home> is the folder that holds "Tarvo Software/Quillet/". The fixture the
// actions expect: client Acme, staff Design; Add makes "Newco" or "Legal";
// Recalculate ("recalc") runs with Acme picked.
//
// FENDREL_TEST_FAULT="N:ERRNO" makes the Nth data-file call of the action
// fail with ENOSPC or EIO, "N+:ERRNO" that call and every one after it, and
// "N:KILL" ends the process with SIGKILL just before the Nth call.
//
// Printed on standard output, one "key=value" a line: the calls the action
// made, every message box it showed (its text, line breaks as "|"), the totals
// and selection in memory and the captions of the labels and boxes.

#include "accounts/client_panel.h"
#include "accounts/staff_panel.h"
#include "app/edit.h"
#include "app/startup.h"
#include "app/totals_panel.h"
#include "billing/time_entry_panel.h"
#include "core/actions/recovery.h"
#include "core/disk/data_file.h"
#include "core/disk/file_calls.h"
#include "core/journal/journal.h"
#include "core/values/global.h"
#include "core/values/layouts.h"
#include "support/ui_helpers.h"
#include "widgets/message_box.h"
#include "widgets/release_button.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

struct Fault {
    long at = 0; // 0: none
    bool onward = false;
    int error = 0; // 0: kill
};

Fault ParseFault(const QByteArray& text)
{
    Fault fault;
    const int colon = text.indexOf(':');
    if (colon < 0)
        return fault;
    QByteArray count = text.left(colon);
    fault.onward = count.endsWith('+');
    if (fault.onward)
        count.chop(1);
    fault.at = count.toLong();
    const QByteArray kind = text.mid(colon + 1);
    fault.error = kind == "ENOSPC" ? ENOSPC : kind == "EIO" ? EIO : 0;
    return fault;
}

void Print(const char* key, const QString& value)
{
    QString flat = value;
    flat.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
    std::printf("%s=%s\n", key, flat.toUtf8().constData());
}

Money HeaderOf(const QString& path)
{
    // A pipe planted in a data file's place is not read here: that could
    // block, and the action is what meets it.
    if (!QFileInfo(path).isFile())
        return Money{};
    // The header alone: an account may be larger than memory.
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.read(kMoneyBytes) : QByteArray();
    return bytes.size() >= kMoneyBytes ? DecodeMoney(bytes) : Money{};
}

int Recover()
{
    try {
        RecoverInterruptedChange(Global::DataPath);
        LoadTotal();
    } catch (const DataFileError& error) {
        Print("recovery", error.UserMessage());
        return 3;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const QString home = QFile::decodeName(argv[1]);
    const QByteArray action = argv[2];
    SetUpDataFolders(home);
    if (action == "recover")
        return Recover();

    QApplication app(argc, argv);
    SetAccessRefusedHandler([](const QString& message) { Print("lock", message); });
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    Edit edit;
    ClientPanel* client = edit.ClientFrame;
    StaffPanel* staff = edit.StaffFrame;
    TimeEntryPanel* entry = edit.Picture1;
    Global::TotalOutstanding = HeaderOf(Global::DataPath + QStringLiteral("Tot.dat"));
    edit.TotalFrame->Total->setText(FormatMoney(Global::TotalOutstanding));
    // The selection as the pick lists leave it.
    if (action == "reset" || action == "delete" || action == "post" || action == "recalc") {
        Global::CurrentClient = QStringLiteral("Acme");
        Global::CurrentClientBill = HeaderOf(Global::ClientsPath + QStringLiteral("Acme.dat"));
        client->ClientNameBox->setText(Global::CurrentClient);
        client->SetClientPanel(0);
    }
    if (action == "change" || action == "deleterate" || action == "post") {
        Global::CurrentStaff = QStringLiteral("Design");
        Global::CurrentRate = HeaderOf(Global::StaffPath + QStringLiteral("Design.dat"));
        staff->StaffNameBox->setText(Global::CurrentStaff);
        staff->SetStaffPanel(0);
    }
    QWidget* button = nullptr;
    if (action == "addclient") {
        client->ClientNameBox->setText(QStringLiteral("Newco"));
        button = client->ClientAdd;
    } else if (action == "reset") {
        button = client->ClientReset;
    } else if (action == "delete") {
        button = client->ClientDelete;
    } else if (action == "addrate") {
        staff->StaffNameBox->setText(QStringLiteral("Legal"));
        staff->StaffCostBox->setText(QStringLiteral("60"));
        button = staff->StaffAdd;
    } else if (action == "change") {
        staff->StaffCostBox->setText(QStringLiteral("90"));
        button = staff->StaffUpdate;
    } else if (action == "deleterate") {
        button = staff->StaffDelete;
    } else if (action == "post") {
        entry->InHrs->setText(QStringLiteral("1"));
        entry->InMins->setText(QStringLiteral("30"));
        button = entry->InSave;
    } else if (action == "recalc") {
        button = edit.TotalFrame->ReCalc;
    } else {
        return 2;
    }
    edit.show();

    // Questions are answered with OK; every other box is printed, then closed.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, &answer, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (!box->text().startsWith(QStringLiteral(" Are you sure")))
            Print("message", box->text());
        box->button(QMessageBox::Ok)->click();
    });
    answer.start(5);

    const Fault fault = ParseFault(qgetenv("FENDREL_TEST_FAULT"));
    long calls = 0;
    SetFileCallHook([&](const char* call) {
        ++calls;
        if (fault.at == 0 || calls < fault.at || (calls > fault.at && !fault.onward))
            return 0;
        if (calls == fault.at) {
            // Said before a kill too, so flushed at once.
            Print("faulted", QString::fromLatin1(call));
            std::fflush(stdout);
        }
        if (fault.error == 0)
            std::raise(SIGKILL);
        return fault.error;
    });
    PressRelease(button);
    SetFileCallHook({});

    Print("calls", QString::number(calls));
    Print("TotalOutstanding", FormatMoney(Global::TotalOutstanding));
    Print("CurrentClientBill", FormatMoney(Global::CurrentClientBill));
    Print("CurrentRate", FormatMoney(Global::CurrentRate));
    Print("Total", edit.TotalFrame->Total->text());
    Print("ClientBill", client->ClientBill->text());
    Print("ClientNameBox", client->ClientNameBox->text());
    Print("InClient", entry->InClient->text());
    Print("StaffNameBox", staff->StaffNameBox->text());
    Print("StaffCostBox", staff->StaffCostBox->text());
    Print("InStaff", entry->InStaff->text());
    Print("InHrs", entry->InHrs->text());
    return 0;
}
