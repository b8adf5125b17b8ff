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
#include <QtTest>

namespace {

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
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("ClientAdd") << "ClientAdd" << "Add client" << "ca";
        QTest::newRow("ClientSelect") << "ClientSelect" << "Select client" << "cs";
        QTest::newRow("ClientDelete, disabled") << "ClientDelete" << "Delete client" << "cd";
        QTest::newRow("ClientNameBox") << "ClientNameBox" << "Client Name" << "cn";
        QTest::newRow("StaffSelect") << "StaffSelect" << "Select staff member or department" << "ss";
        QTest::newRow("StaffUpdate") << "StaffUpdate" << "Change charge rate" << "su";
        QTest::newRow("StaffNameBox") << "StaffNameBox" << "Staff Member or Department Name" << "sn";
        QTest::newRow("StaffCostBox") << "StaffCostBox" << "Staff Member or Department Charge Rate"
                                      << "sc";
        QTest::newRow("InSave") << "InSave" << "Save charge" << "save";
        QTest::newRow("Itemize(2)") << "Itemize2" << "Itemize client totals" << "ti";
        QTest::newRow("ReCalc") << "ReCalc" << "Recalculate all bills" << "rec";
        QTest::newRow("Total") << "Total" << "12.50" << "t1";
        QTest::newRow("InClient") << "InClient" << "Acme" << "ic";
        QTest::newRow("Helpframe") << "Helpframe" << "Quick Help" << "h";
    }
    void namesAndDescriptions()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(QString, key);
        HelpFixture f;
        f.Control("Total")->setProperty("text", QStringLiteral("12.50"));
        f.Control("InClient")->setProperty("text", QStringLiteral("Acme"));
        QWidget* widget = f.Control(control);
        QCOMPARE(AccessibleText(widget, QAccessible::Name), name);
        QCOMPARE(AccessibleText(widget, QAccessible::Description),
                 HelpTextFor(key, QStringLiteral("Select"))->body);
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
        QCOMPARE(AccessibleText(f.Control(control), QAccessible::Description), QString());
    }

    // Every control that Tab stops at, and every panel, has a name, and no two
    // buttons share one: a screen reader says what each acts on.
    void everyControlNamedForWhatItActsOn()
    {
        HelpFixture f;
        QStringList buttonNames;
        const QList<QWidget*> widgets = f.edit.findChildren<QWidget*>();
        for (QWidget* widget : widgets) {
            const bool panel = qobject_cast<QFrame*>(widget) && widget->parentWidget() == &f.edit
                            && !qobject_cast<QLabel*>(widget);
            if (widget->focusPolicy() == Qt::NoFocus && !panel)
                continue;
            const QString name = AccessibleText(widget, QAccessible::Name);
            QVERIFY2(!name.trimmed().isEmpty(), qPrintable(widget->objectName()));
            if (qobject_cast<QAbstractButton*>(widget))
                buttonNames.append(name);
        }
        QCOMPARE(AccessibleText(f.Control("InHrs"), QAccessible::Name),
                 QStringLiteral("Hours worked"));
        QCOMPARE(AccessibleText(f.Control("ClientFrame"), QAccessible::Name),
                 QStringLiteral("Clients"));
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
        AnswerNextModal([&](QWidget* modal) {
            opened = modal->objectName();
            modal->close();
        });
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(f.Control("Itemize1"));
        QVERIFY(face && face->actionInterface());
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(opened, QStringLiteral("Lister"));
        QCOMPARE(Global::ListKind, ListingKind::ChargeRates);
    }

    // The Select button's name and description follow its caption.
    void selectFollowsItsCaption()
    {
        HelpFixture f;
        ReleaseButton* select = f.edit.ClientFrame->ClientSelect;
        f.PickClient(QStringLiteral("Acme"));
        QCOMPARE(AccessibleText(select, QAccessible::Name), QStringLiteral("Clear client"));
        QTRY_COMPARE(AccessibleText(select, QAccessible::Description),
                     QStringLiteral("Clears the selected client to add a new one."));
        f.ClickOn(select, Qt::LeftButton);
        QCOMPARE(select->text(), QStringLiteral("Select"));
        QCOMPARE(AccessibleText(select, QAccessible::Name), QStringLiteral("Select client"));
        QTRY_COMPARE(AccessibleText(select, QAccessible::Description),
                     QStringLiteral("Selects an existing client to check charges to date."));
    }
};

FENDREL_TEST(ScreenReaderTest)
#include "screen_reader_test.moc"
