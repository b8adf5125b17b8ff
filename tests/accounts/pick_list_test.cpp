// The client and staff pick lists: the window, the list built afresh and
// sorted without regard to case, choosing by the left button or the arrow
// keys, picking by mouse release or Enter, and Cancel; and the keyboard road
// from the main window to a posted charge.

#include "accounts_fixture.h"

#include "core/disk/data_file.h"
#include "core/values/global.h"
#include "support/test_registry.h"

#include "core/values/layouts.h"

#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QWindow>
#include <QScopeGuard>
#include <QtTest>

namespace {

// Presses and releases each key of a blank-separated list ("Down Down Up") on `target`.
template <typename Target>
void PressKeys(Target* target, const QString& keys)
{
    // Built once for all calls; only these key names are known, and an unknown one fails the test
    // with the name as its message.
    static const QHash<QString, Qt::Key> named{
        {"Up", Qt::Key_Up},         {"Down", Qt::Key_Down}, {"Home", Qt::Key_Home},
        {"End", Qt::Key_End},       {"PageUp", Qt::Key_PageUp},
        {"PageDown", Qt::Key_PageDown}, {"Return", Qt::Key_Return}};
    for (const QString& key : keys.split(u' ', Qt::SkipEmptyParts)) {
        // On failure QVERIFY2 returns from PressKeys alone, so the calling test goes on after the
        // failure is recorded.
        QVERIFY2(named.contains(key), qPrintable(key));
        // keyClick has overloads for QWidget and QWindow, which is why the target is a template
        // parameter: the tests pass both a list view and a list's window handle.
        QTest::keyClick(target, named.value(key));
    }
}

} // namespace

class PickListTest : public QObject {
    Q_OBJECT
private slots:
    // Widths are in twips, turned into pixels at 15 twips a pixel: 4116 gives 274 and 4008 gives
    // 267 for the client list, 4128 gives 275 and 4044 gives 270 for the staff list.
    void window_data()
    {
        QTest::addColumn<bool>("staff");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<int>("widthTwips");
        QTest::addColumn<int>("listWidthTwips");
        QTest::newRow("client") << false << "ClientPicklist" << 4116 << 4008;
        QTest::newRow("staff") << true << "StaffPicklist" << 4128 << 4044;
    }
    void window()
    {
        QFETCH(bool, staff);
        QFETCH(QString, objectName);
        QFETCH(int, widthTwips);
        QFETCH(int, listWidthTwips);
        AccountsFixture f;
        // The main window is moved off its default place, so the list opening at that same
        // position shows it follows the main window.
        f.edit.move(40, 30);
        // Both operands are cast to QWidget* so the conditional has one type for the two panels'
        // buttons.
        QWidget* select = staff ? static_cast<QWidget*>(f.Staff()->StaffSelect)
                                : static_cast<QWidget*>(f.Client()->ClientSelect);
        // The callback runs while the list is open, and WithPickList must return true for the test
        // to go on.
        QVERIFY(f.WithPickList(select, [&](PickList* list) {
            QCOMPARE(list->objectName(), objectName);
            QCOMPARE(list->windowTitle(), QStringLiteral("Please choose..."));
            QVERIFY(list->isModal());
            const Qt::WindowFlags flags = list->windowFlags();
            // Close, minimise and maximise buttons and the system menu are all absent from the
            // window's flags.
            QVERIFY(!(flags & Qt::WindowCloseButtonHint));
            QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
            QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
            QVERIFY(!(flags & Qt::WindowSystemMenuHint));
            // Minimum equal to maximum means the window cannot be resized.
            QCOMPARE(list->minimumSize(), list->maximumSize());
            QCOMPARE(list->size(), QSize(qRound(widthTwips / 15.0), 332));
            QCOMPARE(list->pos(), f.edit.pos());
            QCOMPARE(list->List1->geometry(),
                     QRect(2, 2, qRound(listWidthTwips / 15.0), qRound(4464 / 15.0)));
            QCOMPARE(list->CancelBtn->geometry(), QRect(2, 305, 270, 25));
            QCOMPARE(list->CancelBtn->text(), QStringLiteral("Cancel"));
            // Cancel is neither default nor auto-default, so Return does not press it;
            // nothingSelectedNothingPicked sends Return to it and the list stays open.
            QVERIFY(!list->CancelBtn->isDefault());
            QVERIFY(!list->CancelBtn->autoDefault());
            // The window system hands the focus over once the window is active.
            QTRY_COMPARE(QApplication::focusWidget(), list->List1);
            QTest::mouseClick(list->CancelBtn, Qt::LeftButton);
        }));
        // Unloaded, not hidden.
        QCOMPARE(f.edit.findChildren<PickList*>().size(), 0);
    }

    // The list is built from the folder each time it opens, so the second opening shows the file
    // removed and the file added in between.
    void listReflectsTheFolderAtOpening()
    {
        AccountsFixture f;
        for (const char* name : {"banana.dat", "Cherry.dat", "apple.dat", "ab", ".hidden.dat"})
            WriteFileBytes(f.home.ClientsPath() + name, QByteArray(8, '\0'));
        // A file that is not ".dat" is still listed, with its last four characters cut:
        // "notes.txt" gives "notes".
        WriteFileBytes(f.home.ClientsPath() + "notes.txt", "not an account");
        QStringList first;
        QVERIFY(f.WithPickList(f.Client()->ClientSelect, [&](PickList* list) {
            first = ListedNames(list);
            QCOMPARE(SelectedNames(list), QStringList());
        }));
        // Sorted without regard to case, "Cherry" falls between "banana" and "notes".
        QCOMPARE(first, (QStringList{"apple", "banana", "Cherry", "notes"}));

        QVERIFY(QFile::remove(f.ClientFile("banana")));
        WriteFileBytes(f.ClientFile("Apricot"), QByteArray(8, '\0'));
        QStringList second;
        QVERIFY(f.WithPickList(f.Client()->ClientSelect,
                               [&](PickList* list) { second = ListedNames(list); }));
        QCOMPARE(second, (QStringList{"apple", "Apricot", "Cherry", "notes"}));
    }

    void pickByMouseOrEnter_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("left button on the item") << "left";
        QTest::newRow("right button release, item selected") << "right";
        QTest::newRow("middle button release, item selected") << "middle";
        QTest::newRow("Return") << "return";
        QTest::newRow("keypad Enter") << "enter";
    }
    void pickByMouseOrEnter()
    {
        QFETCH(QString, how);
        AccountsFixture f;
        // Acme's value is followed by 66 bytes and Beta's file holds the value alone; picking Beta
        // reads 300 cents from it.
        WriteFileBytes(f.ClientFile("Acme"), MoneyBytes(1250) + QByteArray(66, ' '));
        WriteFileBytes(f.ClientFile("Beta"), MoneyBytes(300));
        ClientPanel* panel = f.Client();
        QVERIFY(f.WithPickList(panel->ClientSelect, [&](PickList* list) {
            if (how == "left") {
                // A left click both chooses and picks, so the list is already closed and nothing
                // more is done.
                ClickItem(list, "Beta");
                return;
            }
            // The first Down chooses Acme and the second moves to Beta.
            PressKeys(list->List1, "Down Down");
            QCOMPARE(SelectedNames(list), QStringList{"Beta"});
            // The selected item is picked, wherever the pointer is: another
            // button's press over Acme does not choose it.
            if (how == "right")
                ClickItem(list, "Acme", Qt::RightButton);
            else if (how == "middle")
                ClickItem(list, "Acme", Qt::MiddleButton);
            else
                QTest::keyClick(list->List1, how == "return" ? Qt::Key_Return : Qt::Key_Enter);
            QVERIFY(!list->isVisible());
        }));
        QCOMPARE(Global::CurrentClient, QStringLiteral("Beta"));
        QCOMPARE(Global::CurrentClientBill, Cents(300));
        QCOMPARE(panel->ClientNameBox->text(), QStringLiteral("Beta"));
        QCOMPARE(f.Entry()->InClient->text(), QStringLiteral("Beta"));
        // Beta's 300 cents show as "3.00".
        QCOMPARE(panel->ClientBill->text(), QStringLiteral("3.00"));
        // After a pick the select button reads "Clear" and the name box is locked.
        QCOMPARE(panel->ClientSelect->text(), QStringLiteral("Clear"));
        QVERIFY(!panel->ClientNameBox->isEnabled());
        // Picking reads Beta's file and leaves its bytes as they were.
        QCOMPARE(FileBytes(f.ClientFile("Beta")), MoneyBytes(300));
        // The file slot numbered 1 is not left open after the pick.
        QVERIFY(!Slot(1).IsOpen());
    }

    // Nothing is selected when the list opens: the first Up or Down chooses
    // the first name, then the keys move as in any list.
    void arrowKeysChoose_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("chosen"); // empty: nothing selected
        const QStringList one{"Acme"};
        const QStringList three{"Acme", "Beta", "Cherry"};
        QTest::newRow("one name, Down") << one << "Down" << "Acme";
        QTest::newRow("one name, Up") << one << "Up" << "Acme";
        // With one name, a second Down stays on it: the keys do not wrap.
        QTest::newRow("one name, Down Down") << one << "Down Down" << "Acme";
        QTest::newRow("several, Down") << three << "Down" << "Acme";
        QTest::newRow("several, Up") << three << "Up" << "Acme";
        QTest::newRow("several, Down Down") << three << "Down Down" << "Beta";
        // The third Down reaches Cherry and Up moves back to Beta.
        QTest::newRow("several, Down Down Down Up") << three << "Down Down Down Up" << "Beta";
        QTest::newRow("several, Home") << three << "Home" << "Acme";
        QTest::newRow("several, PageUp") << three << "PageUp" << "Acme";
        QTest::newRow("several, End") << three << "End" << "Cherry";
        // With no names the keys select nothing.
        QTest::newRow("empty list, Down Up") << QStringList() << "Down Up" << "";
    }
    void arrowKeysChoose()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, keys);
        QFETCH(QString, chosen);
        AccountsFixture f;
        for (const QString& name : names)
            WriteFileBytes(f.StaffFile(name), MoneyBytes(7500));
        QVERIFY(f.WithPickList(f.Staff()->StaffSelect, [&](PickList* list) {
            QCOMPARE(SelectedNames(list), QStringList());
            PressKeys(list->List1, keys);
            QCOMPARE(SelectedNames(list), chosen.isEmpty() ? QStringList() : QStringList{chosen});
            QVERIFY(list->isVisible()); // choosing is not picking
            QTest::keyClick(list->List1, Qt::Key_Return);
            // Return picks and closes only when a name is chosen; with nothing chosen the list
            // stays open.
            QCOMPARE(list->isVisible(), chosen.isEmpty());
        }));
        // With nothing chosen, the current staff member stays empty.
        QCOMPARE(Global::CurrentStaff, chosen);
        QCOMPARE(f.Entry()->InStaff->text(), chosen);
    }

    // Only the left button chooses a name: a press of another button over an
    // item leaves the list as it was, and its release picks nothing.
    void otherButtonsDoNotChoose_data()
    {
        // Buttons are stored as int and cast back to Qt::MouseButton in the test.
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("right") << int(Qt::RightButton) << false;
        QTest::newRow("middle") << int(Qt::MiddleButton) << false;
        QTest::newRow("right double click") << int(Qt::RightButton) << true;
    }
    void otherButtonsDoNotChoose()
    {
        QFETCH(int, button);
        QFETCH(bool, doubleClick);
        AccountsFixture f;
        WriteFileBytes(f.ClientFile("Acme"), MoneyBytes(1250));
        WriteFileBytes(f.ClientFile("Beta"), MoneyBytes(300));
        QVERIFY(f.WithPickList(f.Client()->ClientSelect, [&](PickList* list) {
            const auto b = Qt::MouseButton(button);
            if (doubleClick) {
                // Row 1 is Beta, second in the sorted list; the double click lands on its centre.
                const QModelIndex beta = list->List1->model()->index(1, 0);
                QTest::mouseDClick(list->List1->viewport(), b, Qt::NoModifier,
                                   list->List1->visualRect(beta).center());
            } else {
                ClickItem(list, "Beta", b);
            }
            // Neither the press nor the double click selected Beta.
            QCOMPARE(SelectedNames(list), QStringList());
            QVERIFY(list->isVisible());
            ClickItem(list, "Acme"); // the left button still chooses and picks
            QVERIFY(!list->isVisible());
        }));
        // The later left click picked Acme, the item under the pointer.
        QCOMPARE(Global::CurrentClient, QStringLiteral("Acme"));
    }

    // The keyboard road of a charge: Up released in the main window opens the
    // client list, the arrows choose and Enter picks; Down does the same for
    // the staff list; digits and Enter in the hours box post the charge.
    void keyboardRoadToPosting_data()
    {
        QTest::addColumn<QStringList>("clients");
        QTest::addColumn<QString>("clientKeys");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QStringList>("staff");
        QTest::addColumn<QString>("staffKeys");
        QTest::addColumn<QString>("member");
        QTest::newRow("one name in each list")
            << QStringList{"Acme"} << "Down" << "Acme" << QStringList{"Design"} << "Up" << "Design";
        QTest::newRow("several names")
            << QStringList{"Acme", "beta", "Cherry"} << "Down Down" << "beta"
            << QStringList{"audit", "Design", "Zeta"} << "Up" << "audit";
    }
    void keyboardRoadToPosting()
    {
        QFETCH(QStringList, clients);
        QFETCH(QString, clientKeys);
        QFETCH(QString, client);
        QFETCH(QStringList, staff);
        QFETCH(QString, staffKeys);
        QFETCH(QString, member);
        // After the charge the total file holds 13000, which is this 1000 plus the 12000 charged.
        AccountsFixture f(1000);
        for (const QString& name : clients)
            WriteFileBytes(f.ClientFile(name), MoneyBytes(200));
        for (const QString& name : staff)
            WriteFileBytes(f.StaffFile(name), MoneyBytes(6000)); // 60.00 an hour
        // Keys go to the main window's QWindow so they reach whichever widget has the focus, as
        // typed keys do.
        QWindow* mainWindow = f.edit.windowHandle();
        // The hours box starts with the focus, and the digit typed later lands in it.
        QCOMPARE(f.edit.focusWidget(), static_cast<QWidget*>(f.Entry()->InHrs));

        // Each list is worked through the window that has it, as typed keys go.
        const auto answerByKeys = [](const QString& keys) {
            // The inner callback captures keys by value, since the outer lambda's parameter ends
            // with the call that returns it.
            return [keys](PickList* list) {
                // A list left open, whatever check below fails, fails the
                // test instead of waiting for ever.
                const auto close = qScopeGuard([list] {
                    if (list->isVisible())
                        list->reject();
                });
                // The list takes the focus once shown; on a busy machine that
                // may come a moment after it is visible.
                QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list->List1));
                // Return follows the choosing keys so the chosen name is picked; the keys go to
                // the list's own window.
                PressKeys(list->windowHandle(), keys + QStringLiteral(" Return"));
            };
        };
        bool opened = false;
        // The handler is set before the key that opens the list: the list runs modally and the key
        // click returns only once it is closed, which is why opened can be checked straight after.
        AnswerNextModal([&](QWidget* modal) {
            auto* list = qobject_cast<PickList*>(modal);
            QVERIFY(list && list->objectName() == QLatin1String("ClientPicklist"));
            opened = true;
            answerByKeys(clientKeys)(list);
        });
        QTest::keyClick(mainWindow, Qt::Key_Up);
        QVERIFY(opened);
        QCOMPARE(f.Entry()->InClient->text(), client);

        // Reset so that the staff list's opening is checked on its own.
        opened = false;
        AnswerNextModal([&](QWidget* modal) {
            auto* list = qobject_cast<PickList*>(modal);
            QVERIFY(list && list->objectName() == QLatin1String("StaffPicklist"));
            opened = true;
            answerByKeys(staffKeys)(list);
        });
        QTest::keyClick(mainWindow, Qt::Key_Down);
        QVERIFY(opened);
        QCOMPARE(f.Entry()->InStaff->text(), member);

        // The digit 2 goes to the hours box and Return posts the charge.
        QTest::keyClick(mainWindow, Qt::Key_2);
        QTest::keyClick(mainWindow, Qt::Key_Return);
        // 2 hours at 60.00 added to 2.00 charged before.
        QCOMPARE(FileBytes(f.ClientFile(client)),
                 MoneyBytes(12200) + *EncodeChargeRecord({member, Money::FromWhole(120), Cents(12000)}));
        QCOMPARE(FileBytes(f.TotalFile()), MoneyBytes(13000));
        // Clients that were not picked keep their 200 cents.
        for (const QString& name : clients) {
            if (name != client)
                QCOMPARE(FileBytes(f.ClientFile(name)), MoneyBytes(200));
        }
    }

    // A click below the only item, and Return or Escape on the list or on Cancel, all leave the
    // list open; only a click on Cancel closes it.
    void nothingSelectedNothingPicked()
    {
        AccountsFixture f;
        WriteFileBytes(f.ClientFile("Acme"), MoneyBytes(1250));
        QVERIFY(f.WithPickList(f.Client()->ClientSelect, [&](PickList* list) {
            // Below the one item: no item selected, so the release does nothing.
            QTest::mouseClick(list->List1->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(20, list->List1->viewport()->height() - 5));
            QTest::keyClick(list->List1, Qt::Key_Return);
            // Escape does not close this dialog, unlike a plain QDialog.
            QTest::keyClick(list->List1, Qt::Key_Escape);
            QTest::keyClick(list->CancelBtn, Qt::Key_Escape);
            QTest::keyClick(list->CancelBtn, Qt::Key_Return);
            QVERIFY(list->isVisible());
            QTest::mouseClick(list->CancelBtn, Qt::LeftButton);
            QVERIFY(!list->isVisible());
        }));
        // Closing by Cancel leaves the client unset.
        QCOMPARE(Global::CurrentClient, QString());
        QCOMPARE(f.Entry()->InClient->text(), QString());
    }

    // With no files the list is empty; a click and Return do nothing, and Cancel closes it.
    void emptyFolderOnlyCancelCloses()
    {
        AccountsFixture f;
        QVERIFY(f.WithPickList(f.Staff()->StaffSelect, [&](PickList* list) {
            QCOMPARE(ListedNames(list), QStringList());
            QTest::mouseClick(list->List1->viewport(), Qt::LeftButton);
            QTest::keyClick(list->List1, Qt::Key_Return);
            QVERIFY(list->isVisible());
            QTest::mouseClick(list->CancelBtn, Qt::LeftButton);
        }));
        // The button still reads "Select", since nothing was picked.
        QCOMPARE(f.Staff()->StaffSelect->text(), QStringLiteral("Select"));
    }

    void cancelChangesNothing()
    {
        AccountsFixture f;
        WriteFileBytes(f.ClientFile("Acme"), MoneyBytes(1250));
        WriteFileBytes(f.ClientFile("Beta"), MoneyBytes(300));
        ClientPanel* panel = f.Client();
        // After this pick the button reads "Clear"; its text is set back to "Select" before it is
        // pressed to open the list again.
        f.Pick(panel->ClientSelect, "Acme");
        panel->ClientSelect->setText("Select");
        QVERIFY(f.WithPickList(panel->ClientSelect, [&](PickList* list) {
            // Beta is chosen but not picked, and Cancel then closes the list.
            PressKeys(list->List1, "Down Down"); // Beta chosen, then Cancel
            QCOMPARE(SelectedNames(list), QStringList{"Beta"});
            QTest::mouseClick(list->CancelBtn, Qt::LeftButton);
        }));
        // Acme's name and bill, 1250 cents shown as "12.50", are all kept.
        QCOMPARE(Global::CurrentClient, QStringLiteral("Acme"));
        QCOMPARE(Global::CurrentClientBill, Cents(1250));
        QCOMPARE(panel->ClientNameBox->text(), QStringLiteral("Acme"));
        QCOMPARE(f.Entry()->InClient->text(), QStringLiteral("Acme"));
        QCOMPARE(panel->ClientBill->text(), QStringLiteral("12.50"));
    }

    // Picking a client again reads its file anew: the 4000 cents written in between replace the
    // 1250 read first.
    void pickingAgainRefreshes()
    {
        AccountsFixture f;
        WriteFileBytes(f.ClientFile("Acme"), MoneyBytes(1250));
        ClientPanel* panel = f.Client();
        f.Pick(panel->ClientSelect, "Acme");
        WriteFileBytes(f.ClientFile("Acme"), MoneyBytes(4000) + QByteArray(66, ' '));
        panel->ClientSelect->setText("Select");
        f.Pick(panel->ClientSelect, "Acme");
        QCOMPARE(Global::CurrentClientBill, Cents(4000));
        QCOMPARE(panel->ClientBill->text(), QStringLiteral("40.00"));
    }

    // Each row puts a file the program did not write into the clients folder and picks its entry;
    // in every row the bill comes out zero.
    void foreignFilesReadSoundly_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QByteArray>("afterwards"); // of entry + ".dat"
        // Three bytes are too short for a value, and the file is left as it was.
        QTest::newRow("short account") << "Odd.dat" << QByteArray("\x01\x02\x03", 3) << "Odd"
                                       << QByteArray("\x01\x02\x03", 3);
        // An empty file stays empty.
        QTest::newRow("empty account") << "Void.dat" << QByteArray() << "Void" << QByteArray("");
        // Picking a file the program did not write opens, so makes, its ".dat" twin.
        QTest::newRow("text file") << "memo.txt" << QByteArray("hello") << "memo" << QByteArray("");
    }
    void foreignFilesReadSoundly()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, entry);
        QFETCH(QByteArray, afterwards);
        AccountsFixture f;
        // The bill is set to 999 first, so the check below shows the pick reset it to zero rather
        // than leaving it.
        Global::CurrentClientBill = Cents(999);
        WriteFileBytes(f.home.ClientsPath() + file, content);
        f.Pick(f.Client()->ClientSelect, entry);
        QCOMPARE(Global::CurrentClient, entry);
        QCOMPARE(Global::CurrentClientBill, Money{});
        QCOMPARE(f.Client()->ClientBill->text(), QStringLiteral("0.00"));
        // The ".dat" file exists after the pick in each row, for the text file's entry as well.
        QVERIFY(QFile::exists(f.ClientFile(entry)));
        QCOMPARE(FileBytes(f.ClientFile(entry)), afterwards);
    }

    void staffPickShowsTheRate()
    {
        AccountsFixture f;
        WriteFileBytes(f.StaffFile("Design"), MoneyBytes(7500));
        WriteFileBytes(f.StaffFile("audit"), MoneyBytes(5050));
        StaffPanel* panel = f.Staff();
        QStringList items;
        QVERIFY(f.WithPickList(panel->StaffSelect, [&](PickList* list) {
            items = ListedNames(list);
            ClickItem(list, "Design");
        }));
        // "audit" sorts before "Design" without regard to case.
        QCOMPARE(items, (QStringList{"audit", "Design"}));
        QCOMPARE(Global::CurrentStaff, QStringLiteral("Design"));
        // The rate of 7500 cents shows as "75.00".
        QCOMPARE(Global::CurrentRate, Cents(7500));
        QCOMPARE(panel->StaffNameBox->text(), QStringLiteral("Design"));
        QCOMPARE(panel->StaffCostBox->text(), QStringLiteral("75.00"));
        QCOMPARE(f.Entry()->InStaff->text(), QStringLiteral("Design"));
        QCOMPARE(panel->StaffSelect->text(), QStringLiteral("Clear"));
        // As with a client, slot 1 is not left open after the pick.
        QVERIFY(!Slot(1).IsOpen());
        // The client side is untouched.
        QCOMPARE(Global::CurrentClient, QString());
        QCOMPARE(f.Entry()->InClient->text(), QString());
    }
};

FENDREL_TEST(PickListTest)
#include "pick_list_test.moc"
