// The client accounts panel driven through its real controls: its layout, its
// two states, Add with the name checks, the name box keys, Delete and Reset
// with their questions, and the files and total they leave on disk.

#include "accounts_fixture.h"

#include "app/totals_panel.h"
#include "core/disk/data_file.h"
#include "core/disk/file_calls.h"
#include "core/values/global.h"
#include "core/values/layouts.h"
#include "support/test_registry.h"
#include "widgets/release_button.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kDuplicate =
    QStringLiteral("Duplicate Name! - Use select button to edit existing entry.");

QByteArray AcmeAccount()
{
    // 12.50 to date, from one record of 12.50.
    return MoneyBytes(1250)
         + *EncodeChargeRecord({QStringLiteral("Design"), Money::FromWhole(10), Cents(1250)});
}

} // namespace

// Each slot builds its own AccountsFixture, so every case starts on a fresh data home with no
// client picked.
class ClientPanelTest : public QObject {
    Q_OBJECT
private slots:
    // A row gives a widget's objectName, its geometry (converted from twips to pixels), its text,
    // and whether it starts enabled.
    void controlsAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        // The name is looked up with findChild on the whole main window, so the rows for InClient
        // and InHrs on the time entry panel are reached the same way.
        QTest::newRow("Label4") << "Label4" << PixelsOfTwips(72, 36, 1092, 264) << "Clients" << true;
        QTest::newRow("Label2") << "Label2" << PixelsOfTwips(72, 324, 2568, 300) << "Client Name" << true;
        QTest::newRow("Label1") << "Label1" << PixelsOfTwips(3276, 324, 1596, 300) << "Charges to date"
                                << true;
        QTest::newRow("ClientNameBox") << "ClientNameBox" << PixelsOfTwips(72, 576, 2928, 300) << ""
                                       << true;
        QTest::newRow("ClientBill") << "ClientBill" << PixelsOfTwips(3276, 576, 1776, 300) << "" << true;
        QTest::newRow("ClientAdd") << "ClientAdd" << PixelsOfTwips(72, 972, 948, 300) << "Add" << true;
        QTest::newRow("ClientSelect") << "ClientSelect" << PixelsOfTwips(1044, 972, 984, 300) << "Select"
                                      << true;
        // Delete, Reset and Itemize start disabled because the fixture leaves no client picked.
        QTest::newRow("ClientDelete") << "ClientDelete" << PixelsOfTwips(2052, 972, 948, 300) << "Delete"
                                      << false;
        QTest::newRow("ClientReset") << "ClientReset" << PixelsOfTwips(3276, 972, 876, 300) << "Reset"
                                     << false;
        // The row name has a bracketed index, while the objectName the test looks up is Itemize0.
        QTest::newRow("Itemize(0)") << "Itemize0" << PixelsOfTwips(4176, 972, 876, 300) << "Itemize"
                                    << false;
        QTest::newRow("InClient") << "InClient" << PixelsOfTwips(72, 360, 3972, 300) << "" << true;
        QTest::newRow("InHrs") << "InHrs" << PixelsOfTwips(72, 756, 552, 300) << "" << true;
    }
    void controlsAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        AccountsFixture f;
        auto* widget = f.edit.findChild<QWidget*>(name);
        QVERIFY(widget);
        QCOMPARE(widget->geometry(), place);
        QCOMPARE(widget->isEnabled(), enabled);
        // ControlText gives whatever text the widget carries; the boxes are expected to start
        // empty.
        QCOMPARE(ControlText(widget), caption);
    }

    void controlSettings()
    {
        AccountsFixture f;
        ClientPanel* panel = f.Client();
        QVERIFY(panel->Label4->font().bold());
        QVERIFY(!panel->Label2->font().bold());
        // Fifty is also the length of the longest name that addNames adds.
        QCOMPARE(panel->ClientNameBox->maxLength(), 50);
        QVERIFY(panel->ClientBill->alignment() & Qt::AlignRight);
        QCOMPARE(panel->ClientBill->frameShape(), QFrame::Box);
        QCOMPARE(panel->ClientBill->palette().color(QPalette::Window), QColor(Qt::white));
    }

    // Each row starts from Acme (12.50 in one record) and Zeta (7.50), a total
    // of 20.00, with the panel cleared or Acme picked through the pick list.
    void stateMachine_data()
    {
        QTest::addColumn<bool>("fromSelected");
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("selected");       // buttons and name box as in this state
        QTest::addColumn<QString>("selectCaption");
        QTest::addColumn<QString>("nameBox");
        QTest::addColumn<QString>("bill");
        QTest::addColumn<QString>("inClient");
        QTest::addColumn<QByteArray>("acme");     // null: no file
        QTest::addColumn<qint64>("totalCents");   // Tot.dat, the Total label and TotalOutstanding
        QTest::addColumn<int>("asterisks");

        // Rows that leave Acme alone expect exactly these bytes back, so the account is built once
        // and compared whole.
        const QByteArray acme = AcmeAccount();
        const QByteArray zero = MoneyBytes(0);
        // clang-format off
        QTest::newRow("cleared: Add a new name")     << false << "add Newco"   << false << "Select" << ""     << ""      << ""     << acme << qint64(2000) << 0;
        // "add " leaves an empty name after mid(4). The refusal sounds one asterisk, and the last
        // check expects focus to stay in the name box.
        QTest::newRow("cleared: Add an empty name")  << false << "add "        << false << "Select" << ""     << ""      << ""     << acme << qint64(2000) << 1;
        // The duplicate keeps the typed name in the box; the message is compared with kDuplicate
        // further down.
        QTest::newRow("cleared: Add a duplicate")    << false << "add Acme"    << false << "Select" << "Acme" << ""      << ""     << acme << qint64(2000) << 1;
        // Picking sets the bill from the account's 12.50 header, copies the name into InClient,
        // and turns the Select caption into Clear.
        QTest::newRow("cleared: Select, pick")       << false << "pick"        << true  << "Clear"  << "Acme" << "12.50" << "Acme" << acme << qint64(2000) << 0;
        QTest::newRow("cleared: Select, cancel")     << false << "cancel"      << false << "Select" << ""     << ""      << ""     << acme << qint64(2000) << 0;
        QTest::newRow("selected: Clear")             << true  << "clear"       << false << "Select" << ""     << ""      << ""     << acme << qint64(2000) << 0;
        // With a client picked, the name box is disabled, so no name is typed and the press lands
        // on a disabled Add; no Newco file may appear.
        QTest::newRow("selected: Add is disabled")   << true  << "add Newco"   << true  << "Clear"  << "Acme" << "12.50" << "Acme" << acme << qint64(2000) << 0;
        // Accepted Delete removes Acme's file and takes its 12.50 from the total: 2000 - 1250 =
        // 750 cents.
        QTest::newRow("selected: Delete, OK")        << true  << "delete ok"   << false << "Select" << ""     << ""      << ""     << QByteArray() << qint64(750) << 1;
        // Rows that ask a question record one asterisk whatever the answer, so the cue goes with
        // the question, not with its outcome.
        QTest::newRow("selected: Delete, Cancel")    << true  << "delete cancel" << true << "Clear" << "Acme" << "12.50" << "Acme" << acme << qint64(2000) << 1;
        QTest::newRow("selected: Delete, Esc")       << true  << "delete esc"  << true  << "Clear"  << "Acme" << "12.50" << "Acme" << acme << qint64(2000) << 1;
        // Accepted Reset leaves Acme picked, rewrites its file as a bare zero header, and lowers
        // the total by its 1250 cents to 750.
        QTest::newRow("selected: Reset, OK")         << true  << "reset ok"    << true  << "Clear"  << "Acme" << "0.00"  << "Acme" << zero << qint64(750) << 1;
        QTest::newRow("selected: Reset, Cancel")     << true  << "reset cancel" << true << "Clear"  << "Acme" << "12.50" << "Acme" << acme << qint64(2000) << 1;
        QTest::newRow("selected: Reset, Esc")        << true  << "reset esc"   << true  << "Clear"  << "Acme" << "12.50" << "Acme" << acme << qint64(2000) << 1;
        // Posting opens the pick list through Select with the caption set to
        // "Select"; cancelled, the client stays picked under that caption.
        QTest::newRow("selected: Select from posting, cancel") << true << "posting cancel" << true << "Select" << "Acme" << "12.50" << "Acme" << acme << qint64(2000) << 0;
        // clang-format on
    }
    void stateMachine()
    {
        QFETCH(bool, fromSelected);
        QFETCH(QString, event);
        QFETCH(bool, selected);
        QFETCH(QString, selectCaption);
        QFETCH(QString, nameBox);
        QFETCH(QString, bill);
        QFETCH(QString, inClient);
        QFETCH(QByteArray, acme);
        QFETCH(qint64, totalCents);
        QFETCH(int, asterisks);

        // The starting total is the two accounts added up: Acme's 1250 plus Zeta's 750 cents.
        AccountsFixture f(2000);
        WriteFileBytes(f.ClientFile("Acme"), AcmeAccount());
        WriteFileBytes(f.ClientFile("Zeta"), MoneyBytes(750));
        ClientPanel* panel = f.Client();
        if (fromSelected)
            f.Pick(panel->ClientSelect, "Acme");
        // The pick made for selected rows is forgotten, so only the event's own cues are counted.
        f.cues.clear();

        // SeenMessage records what the next message box showed: how many appeared, with their
        // text, icon and title.
        SeenMessage seen;
        if (event.startsWith("add ")) {
            // The text is set only while the box is enabled, so the "Add is disabled" row tests
            // the press alone.
            if (panel->ClientNameBox->isEnabled())
                panel->ClientNameBox->setText(event.mid(4));
            // The duplicate message is modal and would block the press, so its answer is arranged
            // before the press.
            if (event == "add Acme")
                AcceptNextMessage(&seen);
            PressRelease(panel->ClientAdd);
        } else if (event == "pick") {
            f.Pick(panel->ClientSelect, "Acme");
        } else if (event == "cancel") {
            // WithPickList returns false when the Select release opened no pick list, so the
            // failure shows at this line.
            QVERIFY(f.WithPickList(panel->ClientSelect,
                                   [](PickList* list) { QTest::mouseClick(list->CancelBtn, Qt::LeftButton); }));
        } else if (event == "posting cancel") {
            // Posting sets the caption to "Select" and then calls the mouse-up handler directly;
            // the cancel answer is arranged first because the pick list is modal.
            panel->ClientSelect->setText("Select");
            AnswerNextModal([](QWidget* modal) {
                QTest::mouseClick(static_cast<PickList*>(modal)->CancelBtn, Qt::LeftButton);
            });
            panel->ClientSelect_MouseUp();
        } else if (event == "clear") {
            // With a client picked, the Select button reads Clear, and releasing it clears the
            // panel.
            PressRelease(panel->ClientSelect);
        } else {
            // The first word chooses the button, and the last word chooses the answer that is
            // arranged for its question.
            ReleaseButton* button = event.startsWith("delete") ? panel->ClientDelete
                                                               : panel->ClientReset;
            if (event.endsWith(" ok"))
                AcceptNextMessage(&seen);
            else if (event.endsWith(" cancel"))
                CancelNextMessage(&seen);
            else
                EscapeNextMessage(&seen);
            PressRelease(button);
            // Exactly one question box appears, with its exact text, no icon and the window title
            // it is compared against.
            QCOMPARE(seen.count, 1);
            QCOMPARE(seen.text, event.startsWith("delete")
                                    ? QStringLiteral(" Are you sure you want to delete this client? ")
                                    : QStringLiteral(" Are you sure you want to reset this account? "));
            QCOMPARE(seen.icon, int(QMessageBox::NoIcon));
            QCOMPARE(seen.title, QStringLiteral(" Tarvo Quillet"));
        }
        if (event == "add Acme")
            QCOMPARE(seen.text, kDuplicate);

        // The controls follow the state: the name box and Add follow its opposite, and Delete,
        // Reset and Itemize follow it.
        QCOMPARE(panel->ClientNameBox->isEnabled(), !selected);
        QCOMPARE(panel->ClientAdd->isEnabled(), !selected);
        QCOMPARE(panel->ClientDelete->isEnabled(), selected);
        QCOMPARE(panel->ClientReset->isEnabled(), selected);
        QCOMPARE(panel->Itemize0->isEnabled(), selected);
        QCOMPARE(panel->ClientSelect->text(), selectCaption);
        QCOMPARE(panel->ClientNameBox->text(), nameBox);
        QCOMPARE(panel->ClientBill->text(), bill);
        QCOMPARE(f.Entry()->InClient->text(), inClient);
        QCOMPARE(FileBytes(f.ClientFile("Acme")), acme);
        // FileBytes alone cannot tell a missing file from an empty one, so existence is checked
        // separately against a null expected value.
        QCOMPARE(QFile::exists(f.ClientFile("Acme")), !acme.isNull());
        // Zeta is never the target, so its file must come through every row unchanged.
        QCOMPARE(FileBytes(f.ClientFile("Zeta")), MoneyBytes(750));
        QCOMPARE(FileBytes(f.TotalFile()), MoneyBytes(totalCents));
        QCOMPARE(Global::TotalOutstanding, Cents(totalCents));
        // The Total label is compared only where the event changed the total; the rows that keep
        // 2000 don't check it.
        if (totalCents != 2000)
            QCOMPARE(f.edit.TotalFrame->Total->text(), FormatMoney(Cents(totalCents)));
        QCOMPARE(f.Asterisks(), asterisks);
        // Newco's file is made only from the cleared state; from the selected state the disabled
        // Add leaves no file, so its bytes are expected empty.
        if (event == "add Newco")
            QCOMPARE(FileBytes(f.ClientFile("Newco")), fromSelected ? QByteArray() : MoneyBytes(0));
        if (fromSelected)
            QCOMPARE(Global::CurrentClient, QStringLiteral("Acme")); // kept, even after Delete
        // After a refused empty name, focus stays in the name box; every other row expects it on
        // the hours box of the time entry panel.
        QCOMPARE(f.edit.focusWidget(),
                 event == "add " ? static_cast<QWidget*>(panel->ClientNameBox)
                                 : static_cast<QWidget*>(f.Entry()->InHrs));
    }

    // Add as typed into the box; names that reach it by pasting are checked
    // before any file is made for them: every name that is added comes back
    // unchanged from its file name.
    void addNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message"); // "" when the name is added
        const QString reserved =
            QStringLiteral("The name cannot hold any of the characters \\ / : * ? \" < > | .");
        const QString control = QStringLiteral(
            "The name cannot hold a line break, a tab or another control character.");
        // Fifty characters is the box's maxLength, so the longest name the box takes is also
        // added.
        QTest::newRow("50 characters") << QString(50, QLatin1Char('n')) << "";
        QTest::newRow("leading blanks") << "  Acme" << "";
        // Followed by ".dat", trailing blanks and points stay in the file name.
        QTest::newRow("trailing point") << "Acme Inc." << "";
        QTest::newRow("abbreviation") << "Admin Dept." << "";
        QTest::newRow("ampersand and point") << "Smith & Co." << "";
        QTest::newRow("trailing blank") << "Acme " << "";
        // A name of blanks only is added, and its file is named "   .dat".
        QTest::newRow("blanks only") << "   " << "";
        QTest::newRow("Windows-1252 letters") << QString::fromUtf8("Société Générale €") << "";
        // Each reserved character gets its own row, named after the character.
        for (const QChar ch : QStringLiteral("\\/:*?\"<>|"))
            QTest::newRow(qPrintable(QStringLiteral("pasted '%1'").arg(ch)))
                << QStringLiteral("a%1b").arg(ch) << reserved;
        QTest::newRow("pasted NUL") << QString("a") + QChar(0) + "b" << control;
        QTest::newRow("pasted line break") << "Acme\nLtd" << control;
        QTest::newRow("pasted tab") << "Acme\tLtd" << control;
        // Only a point at the start is refused; the points inside or at the end in the rows above
        // are added.
        QTest::newRow("pasted leading point") << ".acme" << "The name cannot begin with a point.";
        QTest::newRow("pasted point") << "." << "The name cannot begin with a point.";
        QTest::newRow("pasted two points") << ".." << "The name cannot begin with a point.";
        QTest::newRow("pasted CJK") << QString::fromUtf8("日本")
                                    << "The name holds a character that the data files cannot hold.";
    }
    void addNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        const bool added = message.isEmpty();
        AccountsFixture f(500);
        ClientPanel* panel = f.Client();
        // setText bypasses the key filter that nameBoxKeys tests, so this is how a pasted name
        // reaches Add.
        panel->ClientNameBox->setText(name);
        QCOMPARE(panel->ClientNameBox->text(), name); // the box took it whole
        SeenMessage seen;
        if (!added)
            AcceptNextMessage(&seen);
        PressRelease(panel->ClientAdd);
        if (added) {
            // Exactly one file, named after the untouched name, holds a zero header.
            QCOMPARE(f.ClientFiles(), QStringList{name + ".dat"});
            QCOMPARE(FileBytes(f.ClientFile(name)), MoneyBytes(0));
            // The box is cleared after a successful Add, ready for the next name.
            QCOMPARE(panel->ClientNameBox->text(), QString());
            QCOMPARE(f.Asterisks(), 0);
        } else {
            QCOMPARE(seen.count, 1);
            QCOMPARE(seen.text, message);
            QCOMPARE(f.ClientFiles(), QStringList{});
            // No other file is left in the data folder, not even a hidden one: a refusal writes
            // nothing beside Tot.dat.
            QCOMPARE(QDir(f.home.DataPath()).entryList(QDir::Files | QDir::Hidden),
                     QStringList{"Tot.dat"});
            // The refused name stays in the box so that it can be corrected.
            QCOMPARE(panel->ClientNameBox->text(), name);
            QCOMPARE(f.Asterisks(), 1);
        }
        // Adding touches neither the total nor the selection.
        QCOMPARE(FileBytes(f.TotalFile()), MoneyBytes(500));
        QCOMPARE(f.Entry()->InClient->text(), QString());
        QVERIFY(!panel->ClientDelete->isEnabled());
    }

    // Where the data comes from, names that differ only in letter case are
    // one file: Add answers such a name as it answers the same name, and a
    // folder that holds both already keeps them both.
    void addRefusesANameOnlyTheCaseTellsApart_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        QTest::newRow("capitals") << QStringList{"Acme Ltd"} << "ACME LTD";
        QTest::newRow("small letters") << QStringList{"Acme Ltd"} << "acme ltd";
        QTest::newRow("one letter") << QStringList{"Acme Ltd"} << "Acme LTd";
        QTest::newRow("trailing point") << QStringList{"Acme Inc."} << "ACME INC.";
        // Files that already differ only in case are kept, and a third spelling is still refused
        // as a duplicate.
        QTest::newRow("both there already") << QStringList{"Acme Ltd", "ACME LTD"} << "acme Ltd";
    }
    void addRefusesANameOnlyTheCaseTellsApart()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        AccountsFixture f(500);
        QStringList files;
        // The files are written directly, not through Add, so the folder can hold two case
        // variants.
        for (const QString& one : existing) {
            WriteFileBytes(f.ClientFile(one), MoneyBytes(0));
            files.append(one + ".dat");
        }
        ClientPanel* panel = f.Client();
        panel->ClientNameBox->setText(name);
        SeenMessage seen;
        AcceptNextMessage(&seen);
        PressRelease(panel->ClientAdd);
        QCOMPARE(seen.count, 1);
        QCOMPARE(seen.text, kDuplicate);
        QStringList after = f.ClientFiles();
        // entryList does not sort by default, so both lists are sorted before they are compared.
        after.sort();
        files.sort();
        QCOMPARE(after, files);
        QCOMPARE(panel->ClientNameBox->text(), name);
        QStringList shown;
        QVERIFY(f.WithPickList(panel->ClientSelect,
                               [&](PickList* list) { shown = ListedNames(list); }));
        // Only the count is compared: the pick list shows every existing file, and none of them is
        // merged or hidden.
        QCOMPARE(shown.size(), existing.size());
    }

    void addLeavesTheNewClientUnpicked()
    {
        AccountsFixture f;
        ClientPanel* panel = f.Client();
        // keyClicks types real key events, so the names pass through the name box filter as typed
        // names do.
        QTest::keyClicks(panel->ClientNameBox, "banana");
        PressRelease(panel->ClientAdd);
        QTest::keyClicks(panel->ClientNameBox, "Apple");
        PressRelease(panel->ClientAdd);
        QStringList shown;
        QVERIFY(f.WithPickList(panel->ClientSelect,
                               [&](PickList* list) { shown = ListedNames(list); }));
        // Apple comes first although it was added last: the list is ordered and does not follow
        // the order of adding.
        QCOMPARE(shown, (QStringList{"Apple", "banana"}));
        // Add creates the account but does not pick it.
        QCOMPARE(Global::CurrentClient, QString());
    }

    void nameBoxKeys_data()
    {
        QTest::addColumn<QChar>("ch");
        QTest::addColumn<bool>("reaches");
        // Each character that a file name cannot hold is blocked when typed.
        for (const QChar ch : QStringLiteral("/\\<>?*:|"))
            QTest::newRow(qPrintable(QStringLiteral("'%1'").arg(ch))) << ch << false;
        QTest::newRow("CJK") << QChar(0x65E5) << false;
        QTest::newRow("letter") << QChar('q') << true;
        QTest::newRow("blank") << QChar(' ') << true;
        // A double quote and a point reach the box when typed. A pasted double quote is refused by
        // Add, and so is a pasted point at the start.
        QTest::newRow("double quote") << QChar('"') << true;
        QTest::newRow("point") << QChar('.') << true;
        QTest::newRow("e acute") << QChar(0xE9) << true;
    }
    void nameBoxKeys()
    {
        QFETCH(QChar, ch);
        QFETCH(bool, reaches);
        AccountsFixture f;
        QLineEdit* box = f.Client()->ClientNameBox;
        box->setFocus();
        // Worked through: with "ab" in the box, a character that reaches it gives "abX", and
        // Backspace leaves "ab". A blocked character leaves "ab", and Backspace leaves "a".
        QTest::keyClicks(box, "ab");
        // TypeCharacter carries the character in the event text, so a character beyond Latin-1,
        // such as the CJK one, can be sent too.
        TypeCharacter(box, ch);
        QTest::keyClick(box, Qt::Key_Backspace);
        // Backspace passes: it takes away the typed character, or the b.
        QCOMPARE(box->text(), reaches ? QStringLiteral("ab") : QStringLiteral("a"));
        // Each blocked character sounds exactly one asterisk; a character that reaches the box
        // sounds none.
        QCOMPARE(f.Asterisks(), reaches ? 0 : 1);
    }

    void pasteShortcutPassesInTheNameBox()
    {
        AccountsFixture f;
        QLineEdit* box = f.Client()->ClientNameBox;
        QApplication::clipboard()->setText(QStringLiteral("Pasted"));
        box->setFocus();
        // Ctrl+V passes through the filter: the clipboard text arrives whole, and no asterisk
        // sounds.
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box->text(), QStringLiteral("Pasted"));
        QCOMPARE(f.Asterisks(), 0);
    }

    void enterInTheNameBoxAdds_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }
    void enterInTheNameBoxAdds()
    {
        QFETCH(int, key);
        AccountsFixture f;
        // Acme exists first, so the second entry in this test is a duplicate.
        WriteFileBytes(f.ClientFile("Acme"), MoneyBytes(0));
        QLineEdit* box = f.Client()->ClientNameBox;
        // The spy shows that QLineEdit never emitted returnPressed, so the box acts on Enter
        // before QLineEdit's own handling.
        QSignalSpy reached(box, &QLineEdit::returnPressed);
        box->setFocus();
        QTest::keyClicks(box, "Newco");
        // Return and keypad Enter both add the name and clear the box, as a release on Add does.
        QTest::keyClick(box, Qt::Key(key));
        QCOMPARE(FileBytes(f.ClientFile("Newco")), MoneyBytes(0));
        QCOMPARE(box->text(), QString());

        // Refused like a click on Add: the duplicate message, the name kept.
        SeenMessage seen;
        box->setFocus();
        QTest::keyClicks(box, "Acme");
        AcceptNextMessage(&seen);
        QTest::keyClick(box, Qt::Key(key));
        QCOMPARE(seen.text, kDuplicate);
        QCOMPARE(box->text(), QStringLiteral("Acme"));
        QCOMPARE(reached.count(), 0);
    }

    // The panel's buttons act on a mouse release only, of any button.
    void buttonsIgnoreTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }
    void buttonsIgnoreTheKeyboard()
    {
        QFETCH(int, key);
        AccountsFixture f;
        ClientPanel* panel = f.Client();
        panel->ClientNameBox->setText("Newco");
        // Focus is set so that the key really reaches the button; no file may appear.
        panel->ClientAdd->setFocus();
        QTest::keyClick(panel->ClientAdd, Qt::Key(key));
        QVERIFY(!QFile::exists(f.ClientFile("Newco")));
        panel->ClientSelect->setFocus();
        QTest::keyClick(panel->ClientSelect, Qt::Key(key));
        // Select opens nothing from the keyboard either, so no modal window is active.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void anyMouseButtonActs_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("right") << int(Qt::RightButton);
        QTest::newRow("middle") << int(Qt::MiddleButton);
    }
    void anyMouseButtonActs()
    {
        QFETCH(int, button);
        AccountsFixture f;
        f.Client()->ClientNameBox->setText("Newco");
        // Right and middle presses followed by releases add the name, as the left button does.
        PressRelease(f.Client()->ClientAdd, Qt::MouseButton(button));
        QCOMPARE(FileBytes(f.ClientFile("Newco")), MoneyBytes(0));
    }

    void deleteOfAVanishedFile()
    {
        AccountsFixture f(2000);
        WriteFileBytes(f.ClientFile("Acme"), AcmeAccount());
        ClientPanel* panel = f.Client();
        // The account is picked while its file still exists, and the file is then removed behind
        // the panel's back.
        f.Pick(panel->ClientSelect, "Acme");
        QVERIFY(QFile::remove(f.ClientFile("Acme")));
        // The Delete question is only answered; its text is not recorded.
        AcceptNextMessage();
        PressRelease(panel->ClientDelete);
        // The remembered charges still leave the total.
        QCOMPARE(FileBytes(f.TotalFile()), MoneyBytes(750));
        // The bill, the caption and InClient are cleared as after a normal Delete, and no file is
        // left.
        QCOMPARE(Global::CurrentClientBill, Money{});
        QCOMPARE(panel->ClientSelect->text(), QStringLiteral("Select"));
        QCOMPARE(f.Entry()->InClient->text(), QString());
        QVERIFY(!QFile::exists(f.ClientFile("Acme")));
    }

    void resetAtZeroStillRewrites()
    {
        AccountsFixture f(750);
        // Records whose amounts were all zero: the header is 0.00.
        const QByteArray account =
            MoneyBytes(0) + *EncodeChargeRecord({"Design", Money::FromWhole(5), Money{}});
        WriteFileBytes(f.ClientFile("Acme"), account);
        ClientPanel* panel = f.Client();
        f.Pick(panel->ClientSelect, "Acme");
        // Tot.dat is removed before Reset: the file found afterwards can only come from Reset
        // rewriting it, even though 750 - 0 leaves the total unchanged.
        QVERIFY(QFile::remove(f.TotalFile()));
        AcceptNextMessage();
        PressRelease(panel->ClientReset);
        // Reset leaves only a zero header, with the record gone, and the bill shows 0.00.
        QCOMPARE(FileBytes(f.ClientFile("Acme")), MoneyBytes(0));
        QCOMPARE(FileBytes(f.TotalFile()), MoneyBytes(750));
        QCOMPARE(panel->ClientBill->text(), QStringLiteral("0.00"));
    }

    void resetOfAReadOnlyAccount()
    {
        AccountsFixture f(2000);
        WriteFileBytes(f.ClientFile("Acme"), AcmeAccount());
        // Owner-read-only: Reset still rewrites the account, and afterwards the file is
        // owner-writable again.
        QFile::setPermissions(f.ClientFile("Acme"), QFile::ReadOwner);
        f.Pick(f.Client()->ClientSelect, "Acme");
        AcceptNextMessage();
        PressRelease(f.Client()->ClientReset);
        QCOMPARE(FileBytes(f.ClientFile("Acme")), MoneyBytes(0));
        QVERIFY(QFileInfo(f.ClientFile("Acme")).permissions() & QFile::WriteOwner);
        // The total still loses Acme's 1250 cents: 2000 - 1250 = 750.
        QCOMPARE(FileBytes(f.TotalFile()), MoneyBytes(750));
    }

    // Reset and Delete keep the old account in the hidden archive folder,
    // which no listing shows; an untouched new account is not worth keeping.
    void resetAndDeleteKeepTheOldAccount_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("account");
        QTest::addColumn<bool>("archived");
        QTest::newRow("Reset") << "reset" << AcmeAccount() << true;
        QTest::newRow("Delete") << "delete" << AcmeAccount() << true;
        // An account that is only a zero header counts as untouched, so Reset and Delete archive
        // nothing for it.
        QTest::newRow("Reset of a new account") << "reset" << MoneyBytes(0) << false;
        QTest::newRow("Delete of a new account") << "delete" << MoneyBytes(0) << false;
    }
    void resetAndDeleteKeepTheOldAccount()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, account);
        QFETCH(bool, archived);
        AccountsFixture f(2000);
        WriteFileBytes(f.ClientFile("Acme"), account);
        ClientPanel* panel = f.Client();
        f.Pick(panel->ClientSelect, "Acme");
        // The archive name carries whole seconds, so the bounds are widened by a second each way
        // to catch the moment of the action.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        AcceptNextMessage();
        PressRelease(button == "reset" ? panel->ClientReset : panel->ClientDelete);
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);

        // The archive folder's name begins with a point, so entryList needs QDir::Hidden to see
        // the files in it.
        const QString archive = f.home.ClientsPath() + ".archive/";
        const QStringList kept = QDir(archive).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(kept.size(), archived ? 1 : 0);
        if (archived) {
            // The archived file holds the account's bytes as they were before the action.
            QCOMPARE(FileBytes(archive + kept.first()), account);
            // The archived name is the client name, a blank, the moment with hyphens for the time
            // separators, and ".dat".
            const QRegularExpressionMatch match =
                QRegularExpression("^Acme (\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d)\\.dat$")
                    .match(kept.first());
            QVERIFY2(match.hasMatch(), qPrintable(kept.first()));
            const QDateTime moment =
                QDateTime::fromString(match.captured(1), "yyyy-MM-dd hh-mm-ss");
            QVERIFY(moment >= before && moment <= after);
        }
        // Reset leaves Acme.dat in place, rewritten; Delete leaves no Acme.dat.
        QCOMPARE(QFile::exists(f.ClientFile("Acme")), button == "reset");
        // The pick list still shows only the clients.
        QCOMPARE(ListDataFiles(f.home.ClientsPath(), UnreadableFolder::ListsNothing),
                 button == "reset" ? QStringList{"Acme.dat"} : QStringList{});
        // A second Reset in the same second keeps both old accounts.
        if (button == "reset" && archived) {
            // The file and globals are put back to their state before the first Reset, so the
            // second Reset again has 1250 to take away.
            WriteFileBytes(f.ClientFile("Acme"), account);
            Global::CurrentClientBill = Cents(1250);
            Global::TotalOutstanding = Cents(2000);
            AcceptNextMessage();
            PressRelease(panel->ClientReset);
            // The count expects two archived files, so a second archive from the same second does
            // not overwrite the first.
            QVERIFY(QDir(archive).entryList(QDir::Files | QDir::Hidden).size() == 2);
        }
    }

    // A failure half way through Reset or Delete, after the account file has
    // gone to the archive: everything is put back and said so.
    void failureHalfWayPutsEverythingBack_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("failingWrite"); // the first is the journal's
        // Only pwrite calls are counted. For Reset, the second write is the new account and the
        // third is Tot.dat; Delete writes no new account, so its second write is Tot.dat.
        QTest::newRow("Reset: new account cannot be written") << "reset" << 2;
        QTest::newRow("Reset: Tot.dat cannot be written") << "reset" << 3;
        QTest::newRow("Delete: Tot.dat cannot be written") << "delete" << 2;
    }
    void failureHalfWayPutsEverythingBack()
    {
        QFETCH(QString, button);
        QFETCH(int, failingWrite);
        AccountsFixture f(2000);
        WriteFileBytes(f.ClientFile("Acme"), AcmeAccount());
        ClientPanel* panel = f.Client();
        f.Pick(panel->ClientSelect, "Acme");
        // The label is set to a known text so the end can show that the failure left it as it was.
        f.edit.TotalFrame->Total->setText(QStringLiteral("20.00"));
        int writes = 0;
        // The hook makes the failingWrite-th pwrite fail with EIO and lets every other call
        // through; writes counts across the whole action.
        SetFileCallHook([&](const char* call) {
            return QByteArray(call) == "pwrite" && ++writes == failingWrite ? EIO : 0;
        });
        SeenMessage failure;
        // The failure shows while the handler still runs: answer the question,
        // then wait for the next box.
        AnswerNextModal([&failure](QWidget* modal) {
            // The question is confirmed with a click on its OK button, and only then is the answer
            // to the failure box arranged, because that box opens while the handler is still
            // running.
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
            AcceptNextMessage(&failure);
        });
        PressRelease(button == "reset" ? panel->ClientReset : panel->ClientDelete);
        // The hook is removed before the checks, so their own file calls run normally.
        SetFileCallHook({});
        QCOMPARE(failure.count, 1);
        QCOMPARE(failure.icon, int(QMessageBox::Warning));
        // The failure warning must end with the fixed phrase; the full text is printed if it
        // doesn't.
        QVERIFY2(failure.text.endsWith("Nothing was changed."), qPrintable(failure.text));
        QCOMPARE(FileBytes(f.ClientFile("Acme")), AcmeAccount());
        QCOMPARE(FileBytes(f.TotalFile()), MoneyBytes(2000));
        // The archive is empty because the account that went there has been moved back.
        QCOMPARE(QDir(f.home.ClientsPath() + ".archive").entryList(QDir::Files | QDir::Hidden),
                 QStringList{});
        // No journal is left in the data folder after the rollback.
        QVERIFY(!QFile::exists(f.home.DataPath() + ".journal"));
        QCOMPARE(Global::TotalOutstanding, Cents(2000));
        QCOMPARE(Global::CurrentClientBill, Cents(1250));
        QCOMPARE(panel->ClientBill->text(), QStringLiteral("12.50"));
        QCOMPARE(f.edit.TotalFrame->Total->text(), QStringLiteral("20.00"));
        // The caption is still Clear: the client stays picked, with its bill and total restored in
        // memory and on screen.
        QCOMPARE(panel->ClientSelect->text(), QStringLiteral("Clear"));
    }

    // The archive folder's name is flushed into the clients folder before the
    // account goes into it: when that flush fails, the action changes
    // nothing, and no unflushed folder is left for a later action to trust.
    void archiveFolderThatCannotBeFlushedIsNotKept_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("reset") << "reset";
        QTest::newRow("delete") << "delete";
    }
    void archiveFolderThatCannotBeFlushedIsNotKept()
    {
        QFETCH(QString, button);
        AccountsFixture f(2000);
        WriteFileBytes(f.ClientFile("Acme"), AcmeAccount());
        ClientPanel* panel = f.Client();
        f.Pick(panel->ClientSelect, "Acme");
        f.edit.TotalFrame->Total->setText(QStringLiteral("20.00"));
        bool made = false; // the flush that follows a folder's making fails
        // The hook lets every call through until the first mkdir. After it, every fsync fails with
        // EIO, the flush of the new folder's name included.
        SetFileCallHook([&](const char* call) {
            if (QByteArray(call) == "mkdir")
                made = true;
            else if (made && QByteArray(call) == "fsync")
                return EIO;
            return 0;
        });
        SeenMessage failure;
        AnswerNextModal([&failure](QWidget* modal) {
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
            AcceptNextMessage(&failure);
        });
        PressRelease(button == "reset" ? panel->ClientReset : panel->ClientDelete);
        SetFileCallHook({});
        // The check on made shows that a folder really was created, so the checks below test a
        // failed flush and not an action that never made one.
        QVERIFY(made);
        QCOMPARE(failure.count, 1);
        QVERIFY2(failure.text.endsWith("Nothing was changed."), qPrintable(failure.text));
        QCOMPARE(FileBytes(f.ClientFile("Acme")), AcmeAccount());
        QCOMPARE(FileBytes(f.TotalFile()), MoneyBytes(2000));
        // The archive folder itself is gone, not just empty.
        QVERIFY(!QFileInfo::exists(f.home.ClientsPath() + ".archive"));
    }

    // With a clients folder the user may not write to, Delete changes nothing
    // and says so, however often it is tried.
    void deleteThatCannotDeleteChangesNothing()
    {
        AccountsFixture f(2000);
        WriteFileBytes(f.ClientFile("Acme"), AcmeAccount());
        ClientPanel* panel = f.Client();
        f.Pick(panel->ClientSelect, "Acme");
        f.edit.TotalFrame->Total->setText(QStringLiteral("20.00"));
        // Every link call fails with EACCES, as it does in a clients folder the user may not write
        // to.
        SetFileCallHook([](const char* call) {
            return QByteArray(call) == "link" ? EACCES : 0;
        });
        // The second attempt runs after the first has failed, and it must fail the same way and
        // leave the same state.
        for (int attempt = 0; attempt < 2; ++attempt) {
            SeenMessage failure;
            AnswerNextModal([&failure](QWidget* modal) {
                qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
                AcceptNextMessage(&failure);
            });
            PressRelease(panel->ClientDelete);
            QCOMPARE(failure.count, 1);
            // The message names the account file's full path, ends its quotation there, and gives
            // the reason.
            QVERIFY2(failure.text.contains(f.ClientFile("Acme")
                                           + "\" cannot be deleted: Permission denied."),
                     qPrintable(failure.text));
        }
        SetFileCallHook({});
        QCOMPARE(FileBytes(f.ClientFile("Acme")), AcmeAccount());
        QCOMPARE(FileBytes(f.TotalFile()), MoneyBytes(2000));
        QCOMPARE(Global::TotalOutstanding, Cents(2000));
        QCOMPARE(f.edit.TotalFrame->Total->text(), QStringLiteral("20.00"));
        // Acme stays picked: InClient still shows its name after both failed attempts.
        QCOMPARE(f.Entry()->InClient->text(), QStringLiteral("Acme"));
    }
};

FENDREL_TEST(ClientPanelTest)
#include "client_panel_test.moc"
