// The client accounts panel driven through its real controls: its layout, its
// two states, Add with the name checks, the name box keys, Delete and Reset
// with their questions, and the files and total they leave on disk.

#include "accounts_fixture.h"

#include "core/global.h"
#include "core/layouts.h"
#include "frame/release_button.h"
#include "frame/totals_panel.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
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

class ClientPanelTest : public QObject {
    Q_OBJECT
private slots:
    void controlsAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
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
        QTest::newRow("ClientDelete") << "ClientDelete" << PixelsOfTwips(2052, 972, 948, 300) << "Delete"
                                      << false;
        QTest::newRow("ClientReset") << "ClientReset" << PixelsOfTwips(3276, 972, 876, 300) << "Reset"
                                     << false;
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
        QCOMPARE(ControlText(widget), caption);
    }

    void controlSettings()
    {
        AccountsFixture f;
        ClientPanel* panel = f.Client();
        QVERIFY(panel->Label4->font().bold());
        QVERIFY(!panel->Label2->font().bold());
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

        const QByteArray acme = AcmeAccount();
        const QByteArray zero = MoneyBytes(0);
        // clang-format off
        QTest::newRow("cleared: Add a new name")     << false << "add Newco"   << false << "Select" << ""     << ""      << ""     << acme << qint64(2000) << 0;
        QTest::newRow("cleared: Add an empty name")  << false << "add "        << false << "Select" << ""     << ""      << ""     << acme << qint64(2000) << 1;
        QTest::newRow("cleared: Add a duplicate")    << false << "add Acme"    << false << "Select" << "Acme" << ""      << ""     << acme << qint64(2000) << 1;
        QTest::newRow("cleared: Select, pick")       << false << "pick"        << true  << "Clear"  << "Acme" << "12.50" << "Acme" << acme << qint64(2000) << 0;
        QTest::newRow("cleared: Select, cancel")     << false << "cancel"      << false << "Select" << ""     << ""      << ""     << acme << qint64(2000) << 0;
        QTest::newRow("selected: Clear")             << true  << "clear"       << false << "Select" << ""     << ""      << ""     << acme << qint64(2000) << 0;
        QTest::newRow("selected: Add is disabled")   << true  << "add Newco"   << true  << "Clear"  << "Acme" << "12.50" << "Acme" << acme << qint64(2000) << 0;
        QTest::newRow("selected: Delete, OK")        << true  << "delete ok"   << false << "Select" << ""     << ""      << ""     << QByteArray() << qint64(750) << 1;
        QTest::newRow("selected: Delete, Cancel")    << true  << "delete cancel" << true << "Clear" << "Acme" << "12.50" << "Acme" << acme << qint64(2000) << 1;
        QTest::newRow("selected: Delete, Esc")       << true  << "delete esc"  << true  << "Clear"  << "Acme" << "12.50" << "Acme" << acme << qint64(2000) << 1;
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

        AccountsFixture f(2000);
        WriteFileBytes(f.ClientFile("Acme"), AcmeAccount());
        WriteFileBytes(f.ClientFile("Zeta"), MoneyBytes(750));
        ClientPanel* panel = f.Client();
        if (fromSelected)
            f.Pick(panel->ClientSelect, "Acme");
        f.cues.clear();

        SeenMessage seen;
        if (event.startsWith("add ")) {
            if (panel->ClientNameBox->isEnabled())
                panel->ClientNameBox->setText(event.mid(4));
            if (event == "add Acme")
                AcceptNextMessage(&seen);
            PressRelease(panel->ClientAdd);
        } else if (event == "pick") {
            f.Pick(panel->ClientSelect, "Acme");
        } else if (event == "cancel") {
            QVERIFY(f.WithPickList(panel->ClientSelect,
                                   [](PickList* list) { QTest::mouseClick(list->CancelBtn, Qt::LeftButton); }));
        } else if (event == "posting cancel") {
            panel->ClientSelect->setText("Select");
            AnswerNextModal([](QWidget* modal) {
                QTest::mouseClick(static_cast<PickList*>(modal)->CancelBtn, Qt::LeftButton);
            });
            panel->ClientSelect_MouseUp();
        } else if (event == "clear") {
            PressRelease(panel->ClientSelect);
        } else {
            ReleaseButton* button = event.startsWith("delete") ? panel->ClientDelete
                                                               : panel->ClientReset;
            if (event.endsWith(" ok"))
                AcceptNextMessage(&seen);
            else if (event.endsWith(" cancel"))
                CancelNextMessage(&seen);
            else
                EscapeNextMessage(&seen);
            PressRelease(button);
            QCOMPARE(seen.count, 1);
            QCOMPARE(seen.text, event.startsWith("delete")
                                    ? QStringLiteral(" Are you sure you want to delete this client? ")
                                    : QStringLiteral(" Are you sure you want to reset this account? "));
            QCOMPARE(seen.icon, int(QMessageBox::NoIcon));
            QCOMPARE(seen.title, QStringLiteral(" Tarvo Quillet"));
        }
        if (event == "add Acme")
            QCOMPARE(seen.text, kDuplicate);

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
        QCOMPARE(QFile::exists(f.ClientFile("Acme")), !acme.isNull());
        QCOMPARE(FileBytes(f.ClientFile("Zeta")), MoneyBytes(750));
        QCOMPARE(FileBytes(f.TotalFile()), MoneyBytes(totalCents));
        QCOMPARE(Global::TotalOutstanding, Cents(totalCents));
        if (totalCents != 2000)
            QCOMPARE(f.edit.TotalFrame->Total->text(), FormatMoney(Cents(totalCents)));
        QCOMPARE(f.Asterisks(), asterisks);
        if (event == "add Newco")
            QCOMPARE(FileBytes(f.ClientFile("Newco")), fromSelected ? QByteArray() : MoneyBytes(0));
        if (fromSelected)
            QCOMPARE(Global::CurrentClient, QStringLiteral("Acme")); // kept, even after Delete
        QCOMPARE(f.edit.focusWidget(),
                 event == "add " ? static_cast<QWidget*>(panel->ClientNameBox)
                                 : static_cast<QWidget*>(f.Entry()->InHrs));
    }

    // Add as typed into the box; names that reach it by pasting are checked
    // before any file is made for them.
    void addNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("added");
        QTest::newRow("50 characters") << QString(50, QLatin1Char('n')) << true;
        QTest::newRow("blanks only") << "   " << true;
        QTest::newRow("Windows-1252 letters") << QString::fromUtf8("Société Générale €") << true;
        QTest::newRow("double quote") << "The \"Acme\"" << true;
        QTest::newRow("pasted slash") << "a/b" << false;
        QTest::newRow("pasted NUL") << QString("a") + QChar(0) + "b" << false;
        QTest::newRow("pasted leading point") << ".acme" << false;
        QTest::newRow("pasted point") << "." << false;
        QTest::newRow("pasted two points") << ".." << false;
        QTest::newRow("pasted CJK") << QString::fromUtf8("日本") << false;
    }
    void addNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, added);
        AccountsFixture f(500);
        ClientPanel* panel = f.Client();
        panel->ClientNameBox->setText(name);
        QCOMPARE(panel->ClientNameBox->text(), name); // the box took it whole
        SeenMessage seen;
        if (!added)
            AcceptNextMessage(&seen);
        PressRelease(panel->ClientAdd);
        if (added) {
            QCOMPARE(f.ClientFiles(), QStringList{name + ".dat"});
            QCOMPARE(FileBytes(f.ClientFile(name)), MoneyBytes(0));
            QCOMPARE(panel->ClientNameBox->text(), QString());
            QCOMPARE(f.Asterisks(), 0);
        } else {
            QCOMPARE(seen.count, 1);
            QVERIFY(!seen.text.isEmpty());
            QCOMPARE(f.ClientFiles(), QStringList{});
            QCOMPARE(QDir(f.home.DataPath()).entryList(QDir::Files | QDir::Hidden),
                     QStringList{"Tot.dat"});
            QCOMPARE(panel->ClientNameBox->text(), name);
            QCOMPARE(f.Asterisks(), 1);
        }
        // Adding touches neither the total nor the selection.
        QCOMPARE(FileBytes(f.TotalFile()), MoneyBytes(500));
        QCOMPARE(f.Entry()->InClient->text(), QString());
        QVERIFY(!panel->ClientDelete->isEnabled());
    }

    void addLeavesTheNewClientUnpicked()
    {
        AccountsFixture f;
        ClientPanel* panel = f.Client();
        QTest::keyClicks(panel->ClientNameBox, "banana");
        PressRelease(panel->ClientAdd);
        QTest::keyClicks(panel->ClientNameBox, "Apple");
        PressRelease(panel->ClientAdd);
        QStringList shown;
        QVERIFY(f.WithPickList(panel->ClientSelect,
                               [&](PickList* list) { shown = ListedNames(list); }));
        QCOMPARE(shown, (QStringList{"Apple", "banana"}));
        QCOMPARE(Global::CurrentClient, QString());
    }

    void nameBoxKeys_data()
    {
        QTest::addColumn<QChar>("ch");
        QTest::addColumn<bool>("reaches");
        for (const QChar ch : QStringLiteral("/\\<>?*:|"))
            QTest::newRow(qPrintable(QStringLiteral("'%1'").arg(ch))) << ch << false;
        QTest::newRow("CJK") << QChar(0x65E5) << false;
        QTest::newRow("letter") << QChar('q') << true;
        QTest::newRow("blank") << QChar(' ') << true;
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
        QTest::keyClicks(box, "ab");
        TypeCharacter(box, ch);
        QTest::keyClick(box, Qt::Key_Backspace);
        // Backspace passes: it takes away the typed character, or the b.
        QCOMPARE(box->text(), reaches ? QStringLiteral("ab") : QStringLiteral("a"));
        QCOMPARE(f.Asterisks(), reaches ? 0 : 1);
    }

    void pasteShortcutPassesInTheNameBox()
    {
        AccountsFixture f;
        QLineEdit* box = f.Client()->ClientNameBox;
        QApplication::clipboard()->setText(QStringLiteral("Pasted"));
        box->setFocus();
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
        WriteFileBytes(f.ClientFile("Acme"), MoneyBytes(0));
        QLineEdit* box = f.Client()->ClientNameBox;
        QSignalSpy reached(box, &QLineEdit::returnPressed);
        box->setFocus();
        QTest::keyClicks(box, "Newco");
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
        panel->ClientAdd->setFocus();
        QTest::keyClick(panel->ClientAdd, Qt::Key(key));
        QVERIFY(!QFile::exists(f.ClientFile("Newco")));
        panel->ClientSelect->setFocus();
        QTest::keyClick(panel->ClientSelect, Qt::Key(key));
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
        PressRelease(f.Client()->ClientAdd, Qt::MouseButton(button));
        QCOMPARE(FileBytes(f.ClientFile("Newco")), MoneyBytes(0));
    }

    void deleteOfAVanishedFile()
    {
        AccountsFixture f(2000);
        WriteFileBytes(f.ClientFile("Acme"), AcmeAccount());
        ClientPanel* panel = f.Client();
        f.Pick(panel->ClientSelect, "Acme");
        QVERIFY(QFile::remove(f.ClientFile("Acme")));
        AcceptNextMessage();
        PressRelease(panel->ClientDelete);
        // The remembered charges still leave the total.
        QCOMPARE(FileBytes(f.TotalFile()), MoneyBytes(750));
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
        QVERIFY(QFile::remove(f.TotalFile()));
        AcceptNextMessage();
        PressRelease(panel->ClientReset);
        QCOMPARE(FileBytes(f.ClientFile("Acme")), MoneyBytes(0));
        QCOMPARE(FileBytes(f.TotalFile()), MoneyBytes(750));
        QCOMPARE(panel->ClientBill->text(), QStringLiteral("0.00"));
    }

    void resetOfAReadOnlyAccount()
    {
        AccountsFixture f(2000);
        WriteFileBytes(f.ClientFile("Acme"), AcmeAccount());
        QFile::setPermissions(f.ClientFile("Acme"), QFile::ReadOwner);
        f.Pick(f.Client()->ClientSelect, "Acme");
        AcceptNextMessage();
        PressRelease(f.Client()->ClientReset);
        QCOMPARE(FileBytes(f.ClientFile("Acme")), MoneyBytes(0));
        QVERIFY(QFileInfo(f.ClientFile("Acme")).permissions() & QFile::WriteOwner);
        QCOMPARE(FileBytes(f.TotalFile()), MoneyBytes(750));
    }

    void resetThatCannotWriteChangesNothing()
    {
        AccountsFixture f(2000);
        WriteFileBytes(f.ClientFile("Acme"), AcmeAccount());
        ClientPanel* panel = f.Client();
        f.Pick(panel->ClientSelect, "Acme");
        // The new account cannot be written beside the old one.
        QVERIFY(QDir(f.home.ClientsPath()).mkdir(".replacing.tmp"));
        SeenMessage failure;
        // The failure shows while the handler still runs: answer the question,
        // then wait for the next box.
        AnswerNextModal([&failure](QWidget* modal) {
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
            AcceptNextMessage(&failure);
        });
        PressRelease(panel->ClientReset);
        QCOMPARE(failure.count, 1);
        QVERIFY(failure.text.contains(f.ClientFile("Acme")));
        QCOMPARE(failure.icon, int(QMessageBox::Warning));
        QCOMPARE(FileBytes(f.ClientFile("Acme")), AcmeAccount());
        QCOMPARE(FileBytes(f.TotalFile()), MoneyBytes(2000));
        QCOMPARE(Global::TotalOutstanding, Cents(2000));
        QCOMPARE(Global::CurrentClientBill, Cents(1250));
        QCOMPARE(panel->ClientBill->text(), QStringLiteral("12.50"));
    }
};

FENDREL_TEST(ClientPanelTest)
#include "client_panel_test.moc"
