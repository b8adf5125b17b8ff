// The help texts as a screen reader finds them: through Qt's accessibility
// interfaces of the real controls.

#include "help_fixture.h"

#include "accounts/client_panel.h"
#include "core/values/global.h"
#include "core/values/help_table.h"
#include "support/test_registry.h"
#include "widgets/release_button.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

// Reads one text of a control's accessible interface; a control without an interface gives the
// marker <no interface>, which no expected value matches, so such a row fails with a readable
// value instead of dereferencing null.
QString AccessibleText(QWidget* control, QAccessible::Text which)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    return face ? face->text(which) : QStringLiteral("<no interface>");
}

} // namespace

class ScreenReaderTest : public QObject {
    Q_OBJECT
private slots:
    // Buttons are named by their caption and what they act on, labels by the
    // caption they show, a text box by its help title, a panel by its heading.
    // Each is described by its help body.
    void namesAndDescriptions_data()
    {
        // Each row: the control, the accessible name expected, and the help key whose body must be
        // its description.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("ClientAdd") << "ClientAdd" << "Add client" << "ca";
        QTest::newRow("ClientSelect") << "ClientSelect" << "Select client" << "cs";
        // A disabled button is still named and described.
        QTest::newRow("ClientDelete, disabled") << "ClientDelete" << "Delete client" << "cd";
        // A text box is named by its help title: cn gives Client Name, the same title the help
        // panel shows for this box.
        QTest::newRow("ClientNameBox") << "ClientNameBox" << "Client Name" << "cn";
        QTest::newRow("StaffSelect") << "StaffSelect" << "Select staff member or department" << "ss";
        QTest::newRow("StaffUpdate") << "StaffUpdate" << "Change charge rate" << "su";
        QTest::newRow("StaffNameBox") << "StaffNameBox" << "Staff Member or Department Name" << "sn";
        QTest::newRow("StaffCostBox") << "StaffCostBox" << "Staff Member or Department Charge Rate"
                                      << "sc";
        QTest::newRow("InSave") << "InSave" << "Save charge" << "save";
        QTest::newRow("Itemize(2)") << "Itemize2" << "Itemize client totals" << "ti";
        QTest::newRow("ReCalc") << "ReCalc" << "Recalculate all bills" << "rec";
        QTest::newRow("Total") << "Total" << "Total outstanding" << "t1";
        QTest::newRow("InClient") << "InClient" << "Client to bill" << "ic";
        QTest::newRow("Helpframe") << "Helpframe" << "Quick Help" << "h";
    }
    void namesAndDescriptions()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(QString, key);
        HelpFixture f;
        // Total and InClient are given a value, which shows that their names do not come from what
        // they display.
        f.Control("Total")->setProperty("text", QStringLiteral("12.50"));
        f.Control("InClient")->setProperty("text", QStringLiteral("Acme"));
        QWidget* widget = f.Control(control);
        QCOMPARE(AccessibleText(widget, QAccessible::Name), name);
        // A fresh fixture has nothing picked, so the Select buttons read Select; that caption is
        // passed for every row, and the arrow relies on each key being in the table.
        QCOMPARE(AccessibleText(widget, QAccessible::Description),
                 HelpTextFor(key, QStringLiteral("Select"))->body);
    }

    // A value label is named for what it shows, empty or not; what it shows
    // is its value and its text.
    void valueLabelsNamedForWhatTheyShow_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        // Each label in two states, empty and filled, with the same name in both.
        QTest::newRow("InClient, empty") << "InClient" << "Client to bill" << "";
        QTest::newRow("InClient") << "InClient" << "Client to bill" << "Acme Ltd";
        QTest::newRow("InStaff, empty") << "InStaff" << "Staff member or department" << "";
        QTest::newRow("InStaff") << "InStaff" << "Staff member or department" << "J Brown";
        QTest::newRow("ClientBill, empty") << "ClientBill" << "Charges to date" << "";
        QTest::newRow("ClientBill") << "ClientBill" << "Charges to date" << "1,234.50";
        QTest::newRow("Total, empty") << "Total" << "Total outstanding" << "";
        QTest::newRow("Total") << "Total" << "Total outstanding" << "12,345.67";
    }
    void valueLabelsNamedForWhatTheyShow()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(QString, value);
        HelpFixture f;
        auto* label = qobject_cast<QLabel*>(f.Control(control));
        QVERIFY(label);
        label->setText(value);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(label);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::StaticText);
        QCOMPARE(face->text(QAccessible::Name), name);
        QCOMPARE(face->text(QAccessible::Value), value);
        QAccessibleTextInterface* text = face->textInterface();
        QVERIFY(text);
        // characterCount follows the text: 0 for an empty value, 8 for Acme Ltd.
        QCOMPARE(text->characterCount(), int(value.size()));
        QCOMPARE(text->text(0, text->characterCount()), value);
        // Only a non-empty value has a character at offset 1; for Acme Ltd the centre of the
        // rectangle of c must map back to offset 1, so geometry and offsets agree.
        if (!value.isEmpty())
            QCOMPARE(text->offsetAtPoint(text->characterRect(1).center()), 1);
    }

    // The panels need not know: what sends "" or nothing is left as it was.
    void othersUndescribed_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("ClientFrame") << "ClientFrame";
        QTest::newRow("InHrs") << "InHrs";
        QTest::newRow("Label7") << "Label7";
    }
    void othersUndescribed()
    {
        QFETCH(QString, control);
        HelpFixture f;
        // A missing interface would give the marker instead of an empty string, so each row also
        // needs an interface.
        QCOMPARE(AccessibleText(f.Control(control), QAccessible::Description), QString());
    }

    // Every control that Tab stops at, and every panel, has a name, and no two
    // buttons share one: a screen reader says what each acts on.
    void everyControlNamedForWhatItActsOn()
    {
        HelpFixture f;
        QStringList buttonNames;
        // findChildren searches all descendants, not only direct children.
        const QList<QWidget*> widgets = f.edit.findChildren<QWidget*>();
        for (QWidget* widget : widgets) {
            // A panel is a frame placed directly on the main window; QLabel derives from QFrame
            // and is excluded, so caption and value labels do not count as panels.
            const bool panel = qobject_cast<QFrame*>(widget) && widget->parentWidget() == &f.edit
                            && !qobject_cast<QLabel*>(widget);
            // Controls that never take focus are skipped unless they are panels.
            if (widget->focusPolicy() == Qt::NoFocus && !panel)
                continue;
            const QString name = AccessibleText(widget, QAccessible::Name);
            // trimmed makes a name of blanks fail too; the object name tells which widget failed.
            QVERIFY2(!name.trimmed().isEmpty(), qPrintable(widget->objectName()));
            if (qobject_cast<QAbstractButton*>(widget))
                buttonNames.append(name);
        }
        QCOMPARE(AccessibleText(f.Control("InHrs"), QAccessible::Name),
                 QStringLiteral("Hours worked"));
        QCOMPARE(AccessibleText(f.Control("ClientFrame"), QAccessible::Name),
                 QStringLiteral("Clients"));
        // Fifteen named buttons are expected, and removing duplicates must keep all fifteen, so
        // every name is distinct.
        QCOMPARE(buttonNames.size(), 15);
        buttonNames.removeDuplicates();
        QCOMPARE(buttonNames.size(), 15);
    }

    // A screen reader's "Press" does what a left-button release does: on the
    // charge-rate panel's Itemize, the listing of the rates opens.
    void pressActionOpensTheListing()
    {
        HelpFixture f;
        QString opened;
        // The answer is set up before the action, so it is waiting when the listing appears; it
        // records the window's object name and closes it.
        AnswerNextModal([&](QWidget* modal) {
            opened = modal->objectName();
            modal->close();
        });
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(f.Control("Itemize1"));
        QVERIFY(face && face->actionInterface());
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // QTRY_COMPARE polls, so the listing may appear after the action has returned.
        QTRY_COMPARE(opened, QStringLiteral("Lister"));
        // Itemize1 is the charge-rate panel's button, and the listing kind in Global records which
        // listing was asked for.
        QCOMPARE(Global::ListKind, ListingKind::ChargeRates);
    }

    // Text that a screen reader sets, inserts or replaces goes through the
    // box's key filter as typed text does: what typing would refuse never
    // reaches the box.
    void textFromAScreenReaderIsFilteredAsTyped_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("way"); // value, insert at 1, replace all
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after");
        // Letters are dropped from the hours: ab1x leaves 1.
        QTest::newRow("hours set") << "InHrs" << "" << "value" << "ab1x" << "1";
        // Inserted at offset 1 of 3, x0 loses the x and leaves 30.
        QTest::newRow("minutes inserted") << "InMins" << "3" << "insert" << "x0" << "30";
        // The comma, blank and letters go from a rate: 12,50 EUR leaves 1250.
        QTest::newRow("rate set") << "StaffCostBox" << "" << "value" << "12,50 EUR" << "1250";
        // Replacing all of 9.00 with 7.5% keeps the point and drops the percent sign.
        QTest::newRow("rate replaced") << "StaffCostBox" << "9.00" << "replace" << "7.5%" << "7.5";
        // A client name keeps letters and blanks and loses the slash, colon and star.
        QTest::newRow("client name set") << "ClientNameBox" << "" << "value" << "A/B: C*" << "AB C";
        QTest::newRow("client name cleared") << "ClientNameBox" << "Acme" << "value" << "" << "";
    }
    void textFromAScreenReaderIsFilteredAsTyped()
    {
        QFETCH(QString, control);
        QFETCH(QString, before);
        QFETCH(QString, way);
        QFETCH(QString, text);
        QFETCH(QString, after);
        HelpFixture f;
        auto* box = qobject_cast<QLineEdit*>(f.Control(control));
        QVERIFY(box);
        // The starting text is set on the box directly, outside the accessible path under test.
        box->setText(before);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
        QVERIFY(face && face->editableTextInterface() && face->textInterface());
        if (way == QLatin1String("value"))
            face->setText(QAccessible::Value, text);
        else if (way == QLatin1String("insert"))
            face->editableTextInterface()->insertText(1, text);
        else
            face->editableTextInterface()->replaceText(0, int(before.size()), text);
        // The box, the accessible value and the character count must all agree after the filter.
        QCOMPARE(box->text(), after);
        QCOMPARE(face->text(QAccessible::Value), after);
        QCOMPARE(face->textInterface()->characterCount(), int(after.size()));
    }

    // The main window is a window, its panels are groups of controls, a text
    // box is editable text.
    void rolesSayWhatEachIs_data()
    {
        QTest::addColumn<QString>("control"); // "" the main window
        QTest::addColumn<int>("role");
        QTest::newRow("main window") << "" << int(QAccessible::Window);
        QTest::newRow("time-entry panel") << "Picture1" << int(QAccessible::Grouping);
        QTest::newRow("clients panel") << "ClientFrame" << int(QAccessible::Grouping);
        QTest::newRow("help panel") << "Helpframe" << int(QAccessible::Grouping);
        QTest::newRow("hours box") << "InHrs" << int(QAccessible::EditableText);
    }
    void rolesSayWhatEachIs()
    {
        QFETCH(QString, control);
        QFETCH(int, role);
        HelpFixture f;
        // The static_cast gives both branches of the conditional the type QWidget*.
        QWidget* widget = control.isEmpty() ? static_cast<QWidget*>(&f.edit) : f.Control(control);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(face);
        QCOMPARE(int(face->role()), role);
    }

    // The Select button's name and description follow its caption.
    void selectFollowsItsCaption()
    {
        HelpFixture f;
        ReleaseButton* select = f.edit.ClientFrame->ClientSelect;
        f.PickClient(QStringLiteral("Acme"));
        // The name follows the caption at once: Clear together with what it acts on, client.
        QCOMPARE(AccessibleText(select, QAccessible::Name), QStringLiteral("Clear client"));
        // The description is polled, so it may catch up with the caption a turn of the event loop
        // later.
        QTRY_COMPARE(AccessibleText(select, QAccessible::Description),
                     QStringLiteral("Clears the selected client to add a new one."));
        // A left click on Clear clears the pick and turns the caption back to Select.
        f.ClickOn(select, Qt::LeftButton);
        QCOMPARE(select->text(), QStringLiteral("Select"));
        QCOMPARE(AccessibleText(select, QAccessible::Name), QStringLiteral("Select client"));
        QTRY_COMPARE(AccessibleText(select, QAccessible::Description),
                     QStringLiteral("Selects an existing client to check charges to date."));
    }
};

FENDREL_TEST(ScreenReaderTest)
#include "screen_reader_test.moc"
