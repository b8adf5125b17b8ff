// The charge rates panel driven through its real controls: its layout and two
// states, Add with its checks in order, the stored rate, the key filters of
// both boxes, Delete, Change, and the rate files on disk.

#include "accounts_fixture.h"

#include "core/disk/file_calls.h"
#include "core/values/global.h"
#include "core/values/layouts.h"
#include "support/test_registry.h"
#include "widgets/release_button.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QtTest>

#include <cerrno>

namespace {

// Message Add shows when the name matches an existing rate file. The duplicate rows count one
// asterisk with it, and Enter in the rate box while a name is picked shows it too.
const QString kDuplicate =
    QStringLiteral("Duplicate Name! - Use select button to edit existing entry.");
// Shown when a name is given but the rate box is empty. It comes before the duplicate check, so
// "Legal" with no rate gets this text and no asterisk.
const QString kNoRate = QStringLiteral(" Please enter the charge rate. ");
// Shown for "0", "0.00" and a lone "." typed into the rate box, even when the name is also a
// duplicate.
const QString kZeroRate =
    QStringLiteral("Charge rate is zero or contains characters other than numbers!.");
// Expected for each pasted name holding one of these characters; the rows are generated by the
// loop at the end of addRefusals_data.
const QString kReserved =
    QStringLiteral("The name cannot hold any of the characters \\ / : * ? \" < > | .");
// Expected for a pasted line break and for the DEL character inside the name.
const QString kControl =
    QStringLiteral("The name cannot hold a line break, a tab or another control character.");
// Expected both for a name with one trailing blank and for a name of blanks only.
const QString kTrailing = QStringLiteral("The name cannot end in a blank.");

} // namespace

// Every test function builds its own AccountsFixture, so files written in one do not reach
// another. Global::CurrentStaff and Global::CurrentRate are read straight from the globals after
// each action.
class StaffPanelTest : public QObject {
    Q_OBJECT
private slots:
    // One row per control: the object name to look up, the expected geometry from PixelsOfTwips,
    // the caption, and whether the control starts enabled. Delete and Change start disabled
    // because the panel opens with nothing picked.
    void controlsAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("Label5") << "Label5" << PixelsOfTwips(72, 36, 1416, 264) << "Charge Rates" << true;
        QTest::newRow("StaffLabel") << "StaffLabel" << PixelsOfTwips(72, 324, 2568, 300)
                                    << "Staff or Department Name" << true;
        QTest::newRow("StaffCostLabel") << "StaffCostLabel" << PixelsOfTwips(3276, 324, 1596, 300)
                                        << "Charge Rate" << true;
        QTest::newRow("StaffNameBox") << "StaffNameBox" << PixelsOfTwips(72, 576, 2928, 300) << ""
                                      << true;
        QTest::newRow("StaffCostBox") << "StaffCostBox" << PixelsOfTwips(3312, 576, 1776, 300) << ""
                                      << true;
        QTest::newRow("StaffAdd") << "StaffAdd" << PixelsOfTwips(72, 972, 948, 300) << "Add" << true;
        QTest::newRow("StaffSelect") << "StaffSelect" << PixelsOfTwips(1044, 972, 984, 300) << "Select"
                                     << true;
        QTest::newRow("StaffDelete") << "StaffDelete" << PixelsOfTwips(2052, 972, 948, 300) << "Delete"
                                     << false;
        QTest::newRow("StaffUpdate") << "StaffUpdate" << PixelsOfTwips(3312, 972, 876, 300) << "Change"
                                     << false;
        // The row is named "Itemize(1)", but the object it looks up is "Itemize1".
        QTest::newRow("Itemize(1)") << "Itemize1" << PixelsOfTwips(4212, 972, 876, 300) << "Itemize"
                                    << true;
        // InStaff is not a child of the staff panel; the lookup below falls back to the Entry form
        // to find it.
        QTest::newRow("InStaff") << "InStaff" << PixelsOfTwips(72, 1404, 3972, 300) << "" << true;
    }
    void controlsAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        AccountsFixture f;
        // Search the staff panel first, then the Entry form, so one table covers controls on both.
        auto* widget = f.Staff()->findChild<QWidget*>(name);
        if (!widget)
            widget = f.Entry()->findChild<QWidget*>(name);
        QVERIFY(widget);
        QCOMPARE(widget->geometry(), place);
        QCOMPARE(widget->isEnabled(), enabled);
        // The boxes and InStaff expect an empty caption from ControlText.
        QCOMPARE(ControlText(widget), caption);
    }

    void controlSettings()
    {
        AccountsFixture f;
        QVERIFY(f.Staff()->Label5->font().bold());
        // The name box holds at most 50 characters.
        QCOMPARE(f.Staff()->StaffNameBox->maxLength(), 50);
        // No limit: the rate box takes what QLineEdit takes.
        QCOMPARE(f.Staff()->StaffCostBox->maxLength(), QLineEdit().maxLength());
    }

    // Each row starts from Design at 75.00, with the panel cleared or Design
    // picked through the pick list.
    void stateMachine_data()
    {
        // Whether Design is picked through the pick list before the event.
        QTest::addColumn<bool>("fromSelected");
        // A command string dispatched in stateMachine: "add <name>", "pick", "cancel", "posting
        // cancel", "clear", "change", "delete" or "enter".
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("rateTyped");    // typed into the rate box first
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("nameBox");
        QTest::addColumn<QString>("rateBox");
        QTest::addColumn<QString>("inStaff");
        // Expected bytes of Design.dat afterwards. A null QByteArray means the file must be gone,
        // which is checked together with QFile::exists.
        QTest::addColumn<QByteArray>("design");    // null: no file
        // Expected message text, empty for no message box; the asterisks column is the count from
        // f.Asterisks().
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("asterisks");

        // 7500 cents, the 75.00 that Design starts with.
        const QByteArray design = MoneyBytes(7500);
        // clang-format off
        QTest::newRow("cleared: Add a new name")   << false << "add Audit" << "50"  << false << ""       << ""      << ""       << design << "" << 0;
        // Design already has a file, so both boxes keep their text and one asterisk is counted.
        QTest::newRow("cleared: Add a duplicate")  << false << "add Design" << "50" << false << "Design" << "50"    << ""       << design << kDuplicate << 1;
        QTest::newRow("cleared: Add, zero rate")   << false << "add Audit" << "0"   << false << "Audit"  << "0"     << ""       << design << kZeroRate << 0;
        // Picking fills the name box, the rate box as "75.00" and InStaff, and switches the panel
        // to the picked state.
        QTest::newRow("cleared: Select, pick")     << false << "pick"      << ""    << true  << "Design" << "75.00" << "Design" << design << "" << 0;
        // Cancelling the pick list leaves the typed "12" in the rate box and the panel cleared.
        QTest::newRow("cleared: Select, cancel")   << false << "cancel"    << "12"  << false << ""       << "12"    << ""       << design << "" << 0;
        QTest::newRow("selected: Clear")           << true  << "clear"     << ""    << false << ""       << ""      << ""       << design << "" << 0;
        // The rate box is emptied before typing for this event, so "80.5" replaces 75.00. It is
        // stored as 8050 cents and shown back as "80.50".
        QTest::newRow("selected: Change")          << true  << "change"    << "80.5" << true << "Design" << "80.50" << "Design" << MoneyBytes(8050) << "" << 0;
        // Delete removes Design.dat, so this row expects no file.
        QTest::newRow("selected: Delete")          << true  << "delete"    << ""    << false << ""       << ""      << ""       << QByteArray() << "" << 0;
        // The typed 9 lands after "75.00", giving "75.009". Enter then runs Add with the name
        // Design, which hits the duplicate check, and the panel stays picked.
        QTest::newRow("selected: Enter in the rate box") << true << "enter" << "9"  << true  << "Design" << "75.009" << "Design" << design << kDuplicate << 1;
        // The caption is reset to "Select" before StaffSelect_MouseUp is called directly.
        // Cancelling keeps Design picked while the caption stays "Select", which is the one
        // exception at the caption check below.
        QTest::newRow("selected: Select from posting, cancel") << true << "posting cancel" << "" << true << "Design" << "75.00" << "Design" << design << "" << 0;
        // clang-format on
    }
    void stateMachine()
    {
        QFETCH(bool, fromSelected);
        QFETCH(QString, event);
        QFETCH(QString, rateTyped);
        QFETCH(bool, selected);
        QFETCH(QString, nameBox);
        QFETCH(QString, rateBox);
        QFETCH(QString, inStaff);
        QFETCH(QByteArray, design);
        QFETCH(QString, message);
        QFETCH(int, asterisks);

        AccountsFixture f;
        // Every row starts with a Design rate file holding 75.00.
        WriteFileBytes(f.StaffFile("Design"), MoneyBytes(7500));
        StaffPanel* panel = f.Staff();
        if (fromSelected)
            f.Pick(panel->StaffSelect, "Design");
        f.cues.clear();
        if (event == "change")
            panel->StaffCostBox->clear();
        // Rows with an empty rateTyped type nothing here.
        QTest::keyClicks(panel->StaffCostBox, rateTyped);

        SeenMessage seen;
        // The message box is only answered when one is expected. Otherwise seen.text stays empty,
        // and the comparison with "" below checks that no message appeared.
        if (!message.isEmpty())
            AcceptNextMessage(&seen);
        if (event.startsWith("add ")) {
            // mid(4) drops the "add " prefix, leaving the name to type into the name box.
            panel->StaffNameBox->setText(event.mid(4));
            PressRelease(panel->StaffAdd);
        } else if (event == "pick") {
            f.Pick(panel->StaffSelect, "Design");
        } else if (event == "cancel") {
            // WithPickList opens the list through the Select button and hands it to the lambda;
            // its result must be true.
            QVERIFY(f.WithPickList(panel->StaffSelect, [](PickList* list) {
                QTest::mouseClick(list->CancelBtn, Qt::LeftButton);
            }));
        } else if (event == "posting cancel") {
            // The caption decides which way StaffSelect_MouseUp goes, so it is set to "Select"
            // first.
            panel->StaffSelect->setText("Select");
            // The pick list opens as a modal, answered here by clicking its Cancel button.
            AnswerNextModal([](QWidget* modal) {
                QTest::mouseClick(static_cast<PickList*>(modal)->CancelBtn, Qt::LeftButton);
            });
            panel->StaffSelect_MouseUp();
        } else if (event == "clear") {
            PressRelease(panel->StaffSelect);
        } else if (event == "change") {
            PressRelease(panel->StaffUpdate);
        } else if (event == "delete") {
            PressRelease(panel->StaffDelete);
        } else if (event == "enter") {
            QTest::keyClick(panel->StaffCostBox, Qt::Key_Return);
        }
        QCOMPARE(seen.text, message);
        if (!message.isEmpty())
            QCOMPARE(seen.icon, int(QMessageBox::NoIcon));

        // Picked state: the name box and Add are disabled while Delete and Change are enabled; the
        // cleared state is the reverse. The rate box and Itemize stay enabled in both states.
        QCOMPARE(panel->StaffNameBox->isEnabled(), !selected);
        QCOMPARE(panel->StaffAdd->isEnabled(), !selected);
        QCOMPARE(panel->StaffDelete->isEnabled(), selected);
        QCOMPARE(panel->StaffUpdate->isEnabled(), selected);
        QVERIFY(panel->StaffCostBox->isEnabled());
        QVERIFY(panel->Itemize1->isEnabled());
        // The caption reads "Clear" only while picked, except after the posting-cancel path.
        QCOMPARE(panel->StaffSelect->text(),
                 selected && event != "posting cancel" ? QStringLiteral("Clear")
                                                       : QStringLiteral("Select"));
        QCOMPARE(panel->StaffNameBox->text(), nameBox);
        QCOMPARE(panel->StaffCostBox->text(), rateBox);
        QCOMPARE(f.Entry()->InStaff->text(), inStaff);
        QCOMPARE(FileBytes(f.StaffFile("Design")), design);
        QCOMPARE(QFile::exists(f.StaffFile("Design")), !design.isNull());
        QCOMPARE(f.Asterisks(), asterisks);
        // Audit.dat gets 5000 cents for rate 50; the zero-rate row expects no bytes from it.
        if (event == "add Audit")
            QCOMPARE(FileBytes(f.StaffFile("Audit")),
                     rateTyped == "50" ? MoneyBytes(5000) : QByteArray());
        // CurrentStaff stays "Design" even after Delete and Clear. CurrentRate changes only with
        // Change, to 8050 cents.
        if (fromSelected) {
            // Kept after Delete and Clear: the empty InStaff says nothing is picked.
            QCOMPARE(Global::CurrentStaff, QStringLiteral("Design"));
            QCOMPARE(Global::CurrentRate, event == "change" ? Cents(8050) : Cents(7500));
        }
        // Focus goes to InHrs after every event except the refused zero-rate Add.
        if (event != "add Audit" || rateTyped == "50")
            QCOMPARE(f.edit.focusWidget(), static_cast<QWidget*>(f.Entry()->InHrs));
    }

    // Add refuses in this order: name, rate text, zero, too large, the name
    // as a file name, duplicate.
    void addRefusals_data()
    {
        // Each row sets both boxes, presses Add once and expects a refusal. The rows that break
        // two rules show which check wins, e.g. "zero, duplicate" gets the zero message, not the
        // duplicate one.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("message");      // "" for none
        QTest::addColumn<int>("asterisks");
        QTest::addColumn<QString>("focus");
        // clang-format off
        QTest::newRow("empty name, empty rate") << ""       << ""     << ""        << 1 << "StaffNameBox";
        QTest::newRow("empty name, zero rate")  << ""       << "0"    << ""        << 1 << "StaffNameBox";
        // Rate refusals count no asterisk and put focus in the rate box.
        QTest::newRow("empty rate")             << "Design" << ""     << kNoRate   << 0 << "StaffCostBox";
        QTest::newRow("empty rate, duplicate")  << "Legal"  << ""     << kNoRate   << 0 << "StaffCostBox";
        QTest::newRow("zero")                   << "Design" << "0"    << kZeroRate << 0 << "StaffCostBox";
        QTest::newRow("0.00")                   << "Design" << "0.00" << kZeroRate << 0 << "StaffCostBox";
        QTest::newRow("a point alone")          << "Design" << "."    << kZeroRate << 0 << "StaffCostBox";
        QTest::newRow("zero, duplicate")        << "Legal"  << "0"    << kZeroRate << 0 << "StaffCostBox";
        // Twenty nines in the rate box give the too-large message.
        QTest::newRow("too large")              << "Design" << "99999999999999999999" << " The charge rate is too large. " << 0 << "StaffCostBox";
        // Name refusals come after all rate checks pass; they count one asterisk and move focus to
        // InHrs.
        QTest::newRow("duplicate")              << "Legal"  << "75"   << kDuplicate << 1 << "InHrs";
        // ".." passes the duplicate check but is refused for beginning with a point.
        QTest::newRow("pasted leading point")   << ".."     << "75"   << "The name cannot begin with a point." << 1 << "InHrs";
        // The charge records drop trailing blanks: Recalculate would not find
        // the rate's file again.
        QTest::newRow("trailing blank")         << "Design " << "75"  << kTrailing << 1 << "InHrs";
        QTest::newRow("blanks only")            << "   "     << "75"  << kTrailing << 1 << "InHrs";
        // Where the data comes from, letter case does not tell names apart.
        QTest::newRow("duplicate in capitals")  << "LEGAL"   << "75"  << kDuplicate << 1 << "InHrs";
        QTest::newRow("duplicate, one letter")  << "legal"   << "75"  << kDuplicate << 1 << "InHrs";
        QTest::newRow("pasted line break")      << "De\nsign" << "75" << kControl << 1 << "InHrs";
        // QChar 0x7F is DEL, refused like the line break.
        QTest::newRow("pasted DEL")             << QString("Design") + QChar(0x7F) << "75" << kControl << 1 << "InHrs";
        // clang-format on
        for (const QChar ch : QStringLiteral("\\/:*?\"<>|"))
            QTest::newRow(qPrintable(QStringLiteral("pasted '%1'").arg(ch)))
                << QStringLiteral("De%1sign").arg(ch) << "75" << kReserved << 1 << "InHrs";
    }
    void addRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, rate);
        QFETCH(QString, message);
        QFETCH(int, asterisks);
        QFETCH(QString, focus);
        AccountsFixture f;
        // Legal at 90.00 is the file that duplicates collide with, and it must come through every
        // refusal unchanged.
        WriteFileBytes(f.StaffFile("Legal"), MoneyBytes(9000));
        StaffPanel* panel = f.Staff();
        panel->StaffNameBox->setText(name);
        panel->StaffCostBox->setText(rate);
        SeenMessage seen;
        if (!message.isEmpty())
            AcceptNextMessage(&seen);
        PressRelease(panel->StaffAdd);
        QCOMPARE(seen.text, message);
        QCOMPARE(f.Asterisks(), asterisks);
        // Focus is compared by object name: StaffNameBox, StaffCostBox or InHrs.
        QCOMPARE(f.edit.focusWidget()->objectName(), focus);
        // On any refusal no new rate file appears, and both boxes keep what was typed.
        QCOMPARE(f.StaffFiles(), QStringList{"Legal.dat"});
        QCOMPARE(FileBytes(f.StaffFile("Legal")), MoneyBytes(9000));
        QCOMPARE(panel->StaffNameBox->text(), name);
        QCOMPARE(panel->StaffCostBox->text(), rate);
    }

    // Followed by ".dat", a trailing point stays in the file name, and a
    // charge record keeps it too.
    void addTakesATrailingPoint_data()
    {
        // Names ending in a point are accepted; the file is the name plus ".dat", so "Design.."
        // becomes "Design...dat".
        QTest::addColumn<QString>("name");
        QTest::newRow("abbreviation") << "Admin Dept.";
        QTest::newRow("company") << "Smith & Co.";
        QTest::newRow("two points") << "Design..";
    }
    void addTakesATrailingPoint()
    {
        QFETCH(QString, name);
        AccountsFixture f;
        StaffPanel* panel = f.Staff();
        panel->StaffNameBox->setText(name);
        panel->StaffCostBox->setText("75");
        PressRelease(panel->StaffAdd);
        QCOMPARE(f.StaffFiles(), QStringList{name + ".dat"});
        QCOMPARE(FileBytes(f.StaffFile(name)), MoneyBytes(7500));
        QCOMPARE(panel->StaffNameBox->text(), QString());
        // The accepted Add empties the name box and counts no asterisk.
        QCOMPARE(f.Asterisks(), 0);
    }

    // Money units here are ten-thousandths, so "75" is 750000 and "0.5" is 5000.
    void storedRate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("units");
        QTest::newRow("75") << "75" << qint64(750000);
        QTest::newRow("0.5") << "0.5" << qint64(5000);
        // Cut to cents, not rounded: 12.345 becomes 12.34, i.e. 123400.
        QTest::newRow("12.345 is cut") << "12.345" << qint64(123400);
        // Four decimals are rounded first, giving 2.0000, and cutting to cents then leaves 2.00,
        // i.e. 20000.
        QTest::newRow("1.99999 rounds to 2.0000 first") << "1.99999" << qint64(20000);
        // Reading stops at the second point, so "1.2.3" is 1.2, i.e. 12000.
        QTest::newRow("1.2.3 ends at the second point") << "1.2.3" << qint64(12000);
        QTest::newRow("75.129") << "75.129" << qint64(751200);
        // Add accepts "0.001" and clears the boxes, but the stored rate is zero.
        QTest::newRow("0.001 is no cent") << "0.001" << qint64(0);
    }
    void storedRate()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, units);
        AccountsFixture f;
        StaffPanel* panel = f.Staff();
        QTest::keyClicks(panel->StaffNameBox, "Design");
        QTest::keyClicks(panel->StaffCostBox, typed);
        // Every typed key passes the rate box's filter, so the text is exactly what was typed.
        QCOMPARE(panel->StaffCostBox->text(), typed);
        PressRelease(panel->StaffAdd);
        QCOMPARE(FileBytes(f.StaffFile("Design")), EncodeMoney(Money::FromUnits(units)));
        QCOMPARE(panel->StaffNameBox->text(), QString());
        QCOMPARE(panel->StaffCostBox->text(), QString());
        // Add picks nothing.
        QCOMPARE(Global::CurrentStaff, QString());
        QCOMPARE(f.Entry()->InStaff->text(), QString());

        // Change stores the same rate from the same text.
        f.Pick(panel->StaffSelect, "Design");
        panel->StaffCostBox->setText(typed);
        PressRelease(panel->StaffUpdate);
        QCOMPARE(FileBytes(f.StaffFile("Design")), EncodeMoney(Money::FromUnits(units)));
        QCOMPARE(panel->StaffCostBox->text(), FormatMoney(Money::FromUnits(units)));
    }

    // Empty, "0" and "." are all refused by Add but taken by Change.
    void changeMakesNoneOfAddsChecks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        QTest::newRow("zero") << "0";
        QTest::newRow("a point alone") << ".";
    }
    // Change stores a zero rate with no message and no asterisk. It sets CurrentRate to an empty
    // Money, shows "0.00" and keeps Design picked.
    void changeMakesNoneOfAddsChecks()
    {
        QFETCH(QString, typed);
        AccountsFixture f;
        WriteFileBytes(f.StaffFile("Design"), MoneyBytes(7500));
        StaffPanel* panel = f.Staff();
        f.Pick(panel->StaffSelect, "Design");
        panel->StaffCostBox->setText(typed);
        PressRelease(panel->StaffUpdate);
        QCOMPARE(FileBytes(f.StaffFile("Design")), MoneyBytes(0));
        QCOMPARE(panel->StaffCostBox->text(), QStringLiteral("0.00"));
        QCOMPARE(Global::CurrentRate, Money{});
        QCOMPARE(f.Entry()->InStaff->text(), QStringLiteral("Design"));
        QCOMPARE(f.Asterisks(), 0);
        QCOMPARE(f.StaffFiles(), QStringList{"Design.dat"});
    }

    // Change shares only Add's too-large check. With 25 nines the file, CurrentRate and the picked
    // state all stay as they were.
    void changeRefusesARateTooLarge()
    {
        AccountsFixture f;
        WriteFileBytes(f.StaffFile("Design"), MoneyBytes(7500));
        StaffPanel* panel = f.Staff();
        f.Pick(panel->StaffSelect, "Design");
        panel->StaffCostBox->setText(QString(25, QLatin1Char('9')));
        SeenMessage seen;
        AcceptNextMessage(&seen);
        PressRelease(panel->StaffUpdate);
        QCOMPARE(seen.text, QStringLiteral(" The charge rate is too large. "));
        QCOMPARE(FileBytes(f.StaffFile("Design")), MoneyBytes(7500));
        QCOMPARE(Global::CurrentRate, Cents(7500));
        QCOMPARE(panel->StaffSelect->text(), QStringLiteral("Clear"));
    }

    // Change and Delete that fail at the rate file itself: the file, the rate
    // in use and the panel stay as they were, and a message says so.
    void failedChangeOrDeleteKeepsTheRate_data()
    {
        // Which button is pressed, the file call to fail, the errno it returns, and the reason
        // expected in the message.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("failingCall");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message");
        // skipped is 0 in every row, so the first matching call after the journal fails.
        QTest::addColumn<int>("skipped"); // calls of that kind let through first
        QTest::newRow("Change, disk full") << "change" << QByteArray("pwrite") << ENOSPC
                                           << "cannot be written: No space left on device" << 0;
        // The first file flushed after the journal's folder is the rate file.
        QTest::newRow("Change, flush fails") << "change" << QByteArray("fdatasync") << EIO
                                             << "cannot be written: Input/output error" << 0;
        QTest::newRow("Delete, folder locked") << "delete" << QByteArray("unlink") << EACCES
                                               << "cannot be deleted: Permission denied" << 0;
    }
    void failedChangeOrDeleteKeepsTheRate()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, failingCall);
        QFETCH(int, error);
        QFETCH(QString, message);
        QFETCH(int, skipped);
        AccountsFixture f;
        WriteFileBytes(f.StaffFile("Design"), MoneyBytes(7500));
        StaffPanel* panel = f.Staff();
        f.Pick(panel->StaffSelect, "Design");
        panel->StaffCostBox->setText("90");
        // The journal's own calls come first; the rate file's call is the one
        // that fails, once.
        bool journalWritten = false;
        bool failed = false;
        // The journal sits beside the totals file: "Tot.dat" is chopped off its path and
        // ".journal" appended.
        const QString journal = f.TotalFile().chopped(QStringLiteral("Tot.dat").size()) + ".journal";
        // The hook returns an errno to make a file call fail, or 0 to let it through.
        SetFileCallHook([&](const char* call) {
            // skipped-- is compared before it drops, so with skipped at n the first n matching
            // calls pass and call n+1 fails. failed keeps it to a single failure.
            if (journalWritten && !failed && failingCall == call && skipped-- == 0) {
                failed = true;
                return error;
            }
            // Written from the call after the flush of the journal's folder on.
            if (QByteArray(call) == "fsync" && QFile::exists(journal))
                journalWritten = true;
            return 0;
        });
        SeenMessage seen;
        AcceptNextMessage(&seen);
        PressRelease(button == "change" ? panel->StaffUpdate : panel->StaffDelete);
        // The hook is removed before the checks, so their own file reads are not failed.
        SetFileCallHook({});
        QVERIFY(failed);
        QCOMPARE(seen.icon, int(QMessageBox::Warning));
        // The message names the quoted rate file path followed by the reason.
        QVERIFY2(seen.text.contains(f.StaffFile("Design") + "\" " + message), qPrintable(seen.text));
        QVERIFY(seen.text.endsWith("Nothing was changed."));
        QCOMPARE(FileBytes(f.StaffFile("Design")), MoneyBytes(7500));
        QCOMPARE(f.StaffFiles(), QStringList{"Design.dat"});
        // The failure leaves no journal behind, and the rate, selection and InStaff all keep
        // Design at 75.00.
        QVERIFY(!QFile::exists(f.home.DataPath() + ".journal"));
        QCOMPARE(Global::CurrentRate, Cents(7500));
        QCOMPARE(panel->StaffSelect->text(), QStringLiteral("Clear"));
        QCOMPARE(f.Entry()->InStaff->text(), QStringLiteral("Design"));
    }

    // The rate file is removed after Design is picked; Change writes it anew with 6000 cents.
    void changeOfARateFileThatVanished()
    {
        AccountsFixture f;
        WriteFileBytes(f.StaffFile("Design"), MoneyBytes(7500));
        StaffPanel* panel = f.Staff();
        f.Pick(panel->StaffSelect, "Design");
        QVERIFY(QFile::remove(f.StaffFile("Design")));
        panel->StaffCostBox->setText("60");
        PressRelease(panel->StaffUpdate);
        QCOMPARE(FileBytes(f.StaffFile("Design")), MoneyBytes(6000));
    }

    // Delete opens no modal and gives no cue, removes only Design.dat, and returns the panel to
    // the cleared state with both boxes empty.
    void deleteAsksNothing()
    {
        AccountsFixture f;
        WriteFileBytes(f.StaffFile("Design"), MoneyBytes(7500));
        WriteFileBytes(f.StaffFile("Legal"), MoneyBytes(9000));
        StaffPanel* panel = f.Staff();
        f.Pick(panel->StaffSelect, "Design");
        f.cues.clear();
        PressRelease(panel->StaffDelete);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(f.cues.size(), std::size_t(0));
        QCOMPARE(f.StaffFiles(), QStringList{"Legal.dat"});
        QCOMPARE(panel->StaffSelect->text(), QStringLiteral("Select"));
        QCOMPARE(panel->StaffNameBox->text(), QString());
        QCOMPARE(panel->StaffCostBox->text(), QString());
    }

    // key 0 means a plain character typed through TypeCharacter; otherwise the key with its
    // modifiers is clicked. reaches says whether the key gets into the box.
    void rateBoxKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reaches");
        // Digits and the point are the only characters expected to get through.
        for (const QChar ch : QStringLiteral("1234567890."))
            QTest::newRow(qPrintable(QStringLiteral("'%1'").arg(ch)))
                << 0 << 0 << QString(ch) << true;
        // Letters, signs, blank, comma, exponent letters and slash are all stopped.
        for (const QChar ch : QStringLiteral("a-+ ,eE/"))
            QTest::newRow(qPrintable(QStringLiteral("'%1'").arg(ch)))
                << 0 << 0 << QString(ch) << false;
        QTest::newRow("e acute") << 0 << 0 << QString(QChar(0xE9)) << false;
        // The clipboard holds "12", so a Ctrl+V that got through would show up in the text.
        QTest::newRow("Ctrl+V (22)") << int(Qt::Key_V) << int(Qt::ControlModifier) << "" << false;
        QTest::newRow("Ctrl+A (1)") << int(Qt::Key_A) << int(Qt::ControlModifier) << "" << false;
        QTest::newRow("Ctrl+Z (26)") << int(Qt::Key_Z) << int(Qt::ControlModifier) << "" << false;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << 0 << "\x1b" << false;
    }
    void rateBoxKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(bool, reaches);
        AccountsFixture f;
        QLineEdit* box = f.Staff()->StaffCostBox;
        // Test sequence: type "7", then the key under test, then Backspace, then "5". If the key
        // reached the box, Backspace removes it and leaves "75". If it was stopped, Backspace
        // removes the 7, leaving "5" and one asterisk.
        QApplication::clipboard()->setText(QStringLiteral("12"));
        box->setFocus();
        QTest::keyClicks(box, "7");
        if (key == 0)
            TypeCharacter(box, text.at(0));
        else
            QTest::keyClick(box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, "5");
        // Backspace passes: it takes away the typed character, or the 7.
        QCOMPARE(box->text(), reaches ? QStringLiteral("75") : QStringLiteral("5"));
        QCOMPARE(f.Asterisks(), reaches ? 0 : 1);
    }

    // In the name box Ctrl+V pastes and Ctrl+A selects everything, but a typed '|' is stopped. The
    // selected text survives it, and one asterisk is counted.
    void nameBoxLetsControlCharactersPass()
    {
        AccountsFixture f;
        QLineEdit* box = f.Staff()->StaffNameBox;
        QApplication::clipboard()->setText(QStringLiteral("Design"));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box->text(), QStringLiteral("Design"));
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(box->selectedText(), QStringLiteral("Design"));
        QTest::keyClicks(box, "|");
        QCOMPARE(box->text(), QStringLiteral("Design"));
        QCOMPARE(f.Asterisks(), 1);
    }

    // Return in the name box runs Add with the rate already typed, storing Audit at 4000 cents and
    // emptying the name box.
    void enterInTheNameBoxAdds()
    {
        AccountsFixture f;
        StaffPanel* panel = f.Staff();
        QTest::keyClicks(panel->StaffCostBox, "40");
        QTest::keyClicks(panel->StaffNameBox, "Audit");
        QTest::keyClick(panel->StaffNameBox, Qt::Key_Return);
        QCOMPARE(FileBytes(f.StaffFile("Audit")), MoneyBytes(4000));
        QCOMPARE(panel->StaffNameBox->text(), QString());
    }

    // The captions and Delete are put in a mismatched state first. Typing "A" leaves them alone;
    // the Backspace that empties the box restores "Add", "Select" and a disabled Delete.
    void nameBoxKeyRelease()
    {
        // Emptying the box by keys puts the captions of a cleared panel back.
        AccountsFixture f;
        StaffPanel* panel = f.Staff();
        panel->StaffAdd->setText("Other");
        panel->StaffSelect->setText("Clear");
        panel->StaffDelete->setEnabled(true);
        QTest::keyClicks(panel->StaffNameBox, "A");
        QCOMPARE(panel->StaffAdd->text(), QStringLiteral("Other"));
        QTest::keyClick(panel->StaffNameBox, Qt::Key_Backspace);
        QCOMPARE(panel->StaffAdd->text(), QStringLiteral("Add"));
        QCOMPARE(panel->StaffSelect->text(), QStringLiteral("Select"));
        QVERIFY(!panel->StaffDelete->isEnabled());
    }
};

FENDREL_TEST(StaffPanelTest)
#include "staff_panel_test.moc"
