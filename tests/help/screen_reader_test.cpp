// The help texts as a screen reader finds them: through Qt's accessibility
// interfaces of the real controls.

#include "help_fixture.h"

#include "accounts/client_panel.h"
#include "core/help_table.h"
#include "widgets/release_button.h"
#include "support/test_registry.h"

#include <QAccessible>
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
    // Buttons and labels are named by the caption they show; a text box or the
    // help panel, which shows none, by its help title. Each is described by
    // its help body.
    void namesAndDescriptions_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("ClientAdd") << "ClientAdd" << "Add" << "ca";
        QTest::newRow("ClientSelect") << "ClientSelect" << "Select" << "cs";
        QTest::newRow("ClientDelete, disabled") << "ClientDelete" << "Delete" << "cd";
        QTest::newRow("ClientNameBox") << "ClientNameBox" << "Client Name" << "cn";
        QTest::newRow("StaffSelect") << "StaffSelect" << "Select" << "ss";
        QTest::newRow("StaffUpdate") << "StaffUpdate" << "Change" << "su";
        QTest::newRow("StaffNameBox") << "StaffNameBox" << "Staff Member or Department Name" << "sn";
        QTest::newRow("StaffCostBox") << "StaffCostBox" << "Staff Member or Department Charge Rate"
                                      << "sc";
        QTest::newRow("InSave") << "InSave" << "Save" << "save";
        QTest::newRow("Itemize(2)") << "Itemize2" << "Itemize" << "ti";
        QTest::newRow("ReCalc") << "ReCalc" << "Recalculate" << "rec";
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

    // The Select button's name and description follow its caption.
    void selectFollowsItsCaption()
    {
        HelpFixture f;
        ReleaseButton* select = f.edit.ClientFrame->ClientSelect;
        f.PickClient(QStringLiteral("Acme"));
        QCOMPARE(AccessibleText(select, QAccessible::Name), QStringLiteral("Clear"));
        QTRY_COMPARE(AccessibleText(select, QAccessible::Description),
                     QStringLiteral("Clears the selected client to add a new one."));
        f.ClickOn(select, Qt::LeftButton);
        QCOMPARE(select->text(), QStringLiteral("Select"));
        QCOMPARE(AccessibleText(select, QAccessible::Name), QStringLiteral("Select"));
        QTRY_COMPARE(AccessibleText(select, QAccessible::Description),
                     QStringLiteral("Selects an existing client to check charges to date."));
    }
};

FENDREL_TEST(ScreenReaderTest)
#include "screen_reader_test.moc"
