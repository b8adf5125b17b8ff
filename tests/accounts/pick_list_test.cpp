// The client and staff pick lists: the window, the list built afresh and
// sorted without regard to case, picking by mouse release or Enter, and Cancel.

#include "accounts_fixture.h"

#include "core/data_file.h"
#include "core/global.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {

QStringList Items(const PickList* list)
{
    QStringList items;
    for (int i = 0; i < list->List1->count(); ++i)
        items << list->List1->item(i)->text();
    return items;
}

} // namespace

class PickListTest : public QObject {
    Q_OBJECT
private slots:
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
        f.edit.move(40, 30);
        QWidget* select = staff ? static_cast<QWidget*>(f.Staff()->StaffSelect)
                                : static_cast<QWidget*>(f.Client()->ClientSelect);
        QVERIFY(f.WithPickList(select, [&](PickList* list) {
            QCOMPARE(list->objectName(), objectName);
            QCOMPARE(list->windowTitle(), QStringLiteral("Please choose..."));
            QVERIFY(list->isModal());
            const Qt::WindowFlags flags = list->windowFlags();
            QVERIFY(!(flags & Qt::WindowCloseButtonHint));
            QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
            QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
            QVERIFY(!(flags & Qt::WindowSystemMenuHint));
            QCOMPARE(list->minimumSize(), list->maximumSize());
            QCOMPARE(list->size(), QSize(qRound(widthTwips / 15.0), 332));
            QCOMPARE(list->pos(), f.edit.pos());
            QCOMPARE(list->List1->geometry(),
                     QRect(2, 2, qRound(listWidthTwips / 15.0), qRound(4464 / 15.0)));
            QCOMPARE(list->CancelBtn->geometry(), QRect(2, 305, 270, 25));
            QCOMPARE(list->CancelBtn->text(), QStringLiteral("Cancel"));
            QVERIFY(!list->CancelBtn->isDefault());
            QVERIFY(!list->CancelBtn->autoDefault());
            QCOMPARE(QApplication::focusWidget(), list->List1);
            QTest::mouseClick(list->CancelBtn, Qt::LeftButton);
        }));
        // Unloaded, not hidden.
        QCOMPARE(f.edit.findChildren<PickList*>().size(), 0);
    }

    void listReflectsTheFolderAtOpening()
    {
        AccountsFixture f;
        for (const char* name : {"banana.dat", "Cherry.dat", "apple.dat", "ab", ".hidden.dat"})
            WriteFileBytes(f.home.ClientsPath() + name, QByteArray(8, '\0'));
        WriteFileBytes(f.home.ClientsPath() + "notes.txt", "not an account");
        QStringList first;
        QVERIFY(f.WithPickList(f.Client()->ClientSelect, [&](PickList* list) {
            first = Items(list);
            QCOMPARE(list->List1->selectedItems().size(), 0);
        }));
        QCOMPARE(first, (QStringList{"apple", "banana", "Cherry", "notes"}));

        QVERIFY(QFile::remove(f.ClientFile("banana")));
        WriteFileBytes(f.ClientFile("Apricot"), QByteArray(8, '\0'));
        QStringList second;
        QVERIFY(f.WithPickList(f.Client()->ClientSelect,
                               [&](PickList* list) { second = Items(list); }));
        QCOMPARE(second, (QStringList{"apple", "Apricot", "Cherry", "notes"}));
    }

    void pickByMouseOrEnter_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("left button on the item") << "left";
        QTest::newRow("right button release, item selected") << "right";
        QTest::newRow("Return") << "return";
        QTest::newRow("keypad Enter") << "enter";
    }
    void pickByMouseOrEnter()
    {
        QFETCH(QString, how);
        AccountsFixture f;
        WriteFileBytes(f.ClientFile("Acme"), MoneyBytes(1250) + QByteArray(66, ' '));
        WriteFileBytes(f.ClientFile("Beta"), MoneyBytes(300));
        ClientPanel* panel = f.Client();
        QVERIFY(f.WithPickList(panel->ClientSelect, [&](PickList* list) {
            if (how == "left") {
                ClickItem(list, "Beta");
                return;
            }
            list->List1->setCurrentRow(1);
            // The selected item is picked, wherever the pointer is.
            if (how == "right")
                QTest::mouseClick(list->List1->viewport(), Qt::RightButton, Qt::NoModifier,
                                  QPoint(20, list->List1->viewport()->height() - 5));
            else
                QTest::keyClick(list->List1, how == "return" ? Qt::Key_Return : Qt::Key_Enter);
            QVERIFY(!list->isVisible());
        }));
        QCOMPARE(Global::CurrentClient, QStringLiteral("Beta"));
        QCOMPARE(Global::CurrentClientBill, Cents(300));
        QCOMPARE(panel->ClientNameBox->text(), QStringLiteral("Beta"));
        QCOMPARE(f.Entry()->InClient->text(), QStringLiteral("Beta"));
        QCOMPARE(panel->ClientBill->text(), QStringLiteral("3.00"));
        QCOMPARE(panel->ClientSelect->text(), QStringLiteral("Clear"));
        QVERIFY(!panel->ClientNameBox->isEnabled());
        QCOMPARE(FileBytes(f.ClientFile("Beta")), MoneyBytes(300));
        QVERIFY(!Slot(1).IsOpen());
    }

    void nothingSelectedNothingPicked()
    {
        AccountsFixture f;
        WriteFileBytes(f.ClientFile("Acme"), MoneyBytes(1250));
        QVERIFY(f.WithPickList(f.Client()->ClientSelect, [&](PickList* list) {
            // Below the one item: no item selected, so the release does nothing.
            QTest::mouseClick(list->List1->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(20, list->List1->viewport()->height() - 5));
            QTest::keyClick(list->List1, Qt::Key_Return);
            QTest::keyClick(list->List1, Qt::Key_Escape);
            QTest::keyClick(list->CancelBtn, Qt::Key_Escape);
            QTest::keyClick(list->CancelBtn, Qt::Key_Return);
            QVERIFY(list->isVisible());
            QTest::mouseClick(list->CancelBtn, Qt::LeftButton);
            QVERIFY(!list->isVisible());
        }));
        QCOMPARE(Global::CurrentClient, QString());
        QCOMPARE(f.Entry()->InClient->text(), QString());
    }

    void emptyFolderOnlyCancelCloses()
    {
        AccountsFixture f;
        QVERIFY(f.WithPickList(f.Staff()->StaffSelect, [&](PickList* list) {
            QCOMPARE(list->List1->count(), 0);
            QTest::mouseClick(list->List1->viewport(), Qt::LeftButton);
            QTest::keyClick(list->List1, Qt::Key_Return);
            QVERIFY(list->isVisible());
            QTest::mouseClick(list->CancelBtn, Qt::LeftButton);
        }));
        QCOMPARE(f.Staff()->StaffSelect->text(), QStringLiteral("Select"));
    }

    void cancelChangesNothing()
    {
        AccountsFixture f;
        WriteFileBytes(f.ClientFile("Acme"), MoneyBytes(1250));
        WriteFileBytes(f.ClientFile("Beta"), MoneyBytes(300));
        ClientPanel* panel = f.Client();
        f.Pick(panel->ClientSelect, "Acme");
        panel->ClientSelect->setText("Select");
        QVERIFY(f.WithPickList(panel->ClientSelect, [&](PickList* list) {
            list->List1->setCurrentRow(1); // Beta chosen, then Cancel
            QTest::mouseClick(list->CancelBtn, Qt::LeftButton);
        }));
        QCOMPARE(Global::CurrentClient, QStringLiteral("Acme"));
        QCOMPARE(Global::CurrentClientBill, Cents(1250));
        QCOMPARE(panel->ClientNameBox->text(), QStringLiteral("Acme"));
        QCOMPARE(f.Entry()->InClient->text(), QStringLiteral("Acme"));
        QCOMPARE(panel->ClientBill->text(), QStringLiteral("12.50"));
    }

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

    void foreignFilesReadSoundly_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QByteArray>("afterwards"); // of entry + ".dat"
        QTest::newRow("short account") << "Odd.dat" << QByteArray("\x01\x02\x03", 3) << "Odd"
                                       << QByteArray("\x01\x02\x03", 3);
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
        Global::CurrentClientBill = Cents(999);
        WriteFileBytes(f.home.ClientsPath() + file, content);
        f.Pick(f.Client()->ClientSelect, entry);
        QCOMPARE(Global::CurrentClient, entry);
        QCOMPARE(Global::CurrentClientBill, Money{});
        QCOMPARE(f.Client()->ClientBill->text(), QStringLiteral("0.00"));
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
            items = Items(list);
            ClickItem(list, "Design");
        }));
        QCOMPARE(items, (QStringList{"audit", "Design"}));
        QCOMPARE(Global::CurrentStaff, QStringLiteral("Design"));
        QCOMPARE(Global::CurrentRate, Cents(7500));
        QCOMPARE(panel->StaffNameBox->text(), QStringLiteral("Design"));
        QCOMPARE(panel->StaffCostBox->text(), QStringLiteral("75.00"));
        QCOMPARE(f.Entry()->InStaff->text(), QStringLiteral("Design"));
        QCOMPARE(panel->StaffSelect->text(), QStringLiteral("Clear"));
        QVERIFY(!Slot(1).IsOpen());
        // The client side is untouched.
        QCOMPARE(Global::CurrentClient, QString());
        QCOMPARE(f.Entry()->InClient->text(), QString());
    }
};

FENDREL_TEST(PickListTest)
#include "pick_list_test.moc"
