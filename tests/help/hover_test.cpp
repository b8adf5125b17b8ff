// The hover wiring: moves of the pointer over the real controls of the main
// window, delivered through the window as the desktop delivers them.

#include "help_fixture.h"

#include "accounts/client_panel.h"
#include "accounts/staff_panel.h"
#include "core/values/help_table.h"
#include "support/test_registry.h"
#include "widgets/release_button.h"

#include <QApplication>
#include <QMouseEvent>
#include <QtTest>

namespace {

// Both account panels with a name picked: their Select buttons read "Clear",
// Delete, Reset, Change and Itemize(0) are enabled, the name boxes and Add not.
void SelectBothPanels(HelpFixture& f)
{
    // The rows marked selected rely on these two calls to put both panels in the state described
    // above before the pointer arrives; without them a disabled control counts as its panel and
    // sends an empty key.
    f.edit.ClientFrame->SetClientPanel(0);
    f.edit.StaffFrame->SetStaffPanel(0);
}

// Gives the help body expected for a key; callers pass a caption only for cs and ss, whose title
// and body follow the Select buttons' caption.
QString BodyOf(const QString& key, const QString& caption = QString())
{
    // HelpTextFor gives an optional, and value_or falls back to a default HelpText, so an unknown
    // key yields that body instead of reading an empty optional.
    return HelpTextFor(key, caption).value_or(HelpText{}).body;
}

// A place on Helpframe's own background, left of its labels.
const QPoint kHelpBackground(2, 100);

} // namespace

class HoverTest : public QObject {
    Q_OBJECT
private slots:
    // One row per control that sends a help key: its object name, whether both panels are picked
    // first, the place to move to, the key expected in LastHelpKey and the title expected in the
    // panel.
    void everyControlSendsItsKey_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        // The null QPoint, passed by every row except Helpframe, whose row gives kHelpBackground
        // so that the pointer lands on the panel itself rather than on one of its labels.
        const QPoint middle;
        // clang-format off
        QTest::newRow("ClientAdd")        << "ClientAdd"      << false << middle << "ca"   << "Add New Client";
        QTest::newRow("ClientSelect")     << "ClientSelect"   << false << middle << "cs"   << "Select Client";
        // The key is the same as in the row before, but with a client picked the button reads
        // Clear and the title becomes Clear Selection, so the title depends on the caption as well
        // as the key.
        QTest::newRow("ClientSelect, Clear") << "ClientSelect" << true << middle << "cs"   << "Clear Selection";
        QTest::newRow("ClientDelete")     << "ClientDelete"   << true  << middle << "cd"   << "Delete Client";
        QTest::newRow("ClientReset")      << "ClientReset"    << true  << middle << "cr"   << "Reset Charges";
        QTest::newRow("ClientNameBox")    << "ClientNameBox"  << false << middle << "cn"   << "Client Name";
        QTest::newRow("ClientBill")       << "ClientBill"     << false << middle << "cb"   << "Client Charges to Date";
        QTest::newRow("StaffAdd")         << "StaffAdd"       << false << middle << "sa"   << "Add New Staff Member or Department";
        QTest::newRow("StaffSelect")      << "StaffSelect"    << false << middle << "ss"   << "Select Staff Member or Department Name";
        QTest::newRow("StaffSelect, Clear") << "StaffSelect"  << true  << middle << "ss"   << "Clear Selection";
        QTest::newRow("StaffDelete")      << "StaffDelete"    << true  << middle << "sd"   << "Delete Staff Member or Department";
        QTest::newRow("StaffUpdate")      << "StaffUpdate"    << true  << middle << "su"   << "Update Charge Rate";
        QTest::newRow("StaffNameBox")     << "StaffNameBox"   << false << middle << "sn"   << "Staff Member or Department Name";
        QTest::newRow("StaffCostBox")     << "StaffCostBox"   << true  << middle << "sc"   << "Staff Member or Department Charge Rate";
        QTest::newRow("InClient")         << "InClient"       << false << middle << "ic"   << "Client to be Billed";
        QTest::newRow("InClientSelect")   << "InClientSelect" << false << middle << "is1"  << "Select Client";
        QTest::newRow("InSave")           << "InSave"         << false << middle << "save" << "Save Charge.";
        QTest::newRow("InStaff")          << "InStaff"        << false << middle << "is"   << "Dept. to bill for";
        QTest::newRow("inStaffSelect")    << "inStaffSelect"  << false << middle << "is2"  << "Select Dept.";
        // Itemize(0) must be picked first: per SelectBothPanels it is enabled only then, and a
        // disabled control sends no key.
        QTest::newRow("Itemize(0)")       << "Itemize0"       << true  << middle << "ci"   << "Itemize Client Charges";
        QTest::newRow("Itemize(1)")       << "Itemize1"       << false << middle << "si"   << "Itemize Charge Rates";
        // The totals listing shows the client listing's title with its own body.
        QTest::newRow("Itemize(2)")       << "Itemize2"       << false << middle << "ti"   << "Itemize Client Charges";
        QTest::newRow("Total")            << "Total"          << false << middle << "t1"   << "Total Outstanding";
        QTest::newRow("ReCalc")           << "ReCalc"         << false << middle << "rec"  << "Recalculate";
        // Helpframe and both its labels send the same key h, which is why moving between them
        // alone does not set the texts again.
        QTest::newRow("Helpframe")        << "Helpframe"      << false << kHelpBackground << "h" << "Quick Help";
        QTest::newRow("HelpLabel(0)")     << "HelpLabel0"     << false << middle << "h"    << "Quick Help";
        QTest::newRow("HelpLabel(1)")     << "HelpLabel1"     << false << middle << "h"    << "Quick Help";
        // clang-format on
    }
    void everyControlSendsItsKey()
    {
        QFETCH(QString, control);
        QFETCH(bool, selected);
        QFETCH(QPoint, at);
        QFETCH(QString, key);
        QFETCH(QString, title);
        HelpFixture f;
        if (selected)
            SelectBothPanels(f);
        f.MoveOver(control, Qt::NoModifier, at);
        QCOMPARE(f.Help()->LastHelpKey, key);
        QCOMPARE(f.Title(), title);
        // Only the two Select buttons pass a caption: for the row StaffSelect, Clear the key is ss
        // and selected is true, so the body is looked up as BodyOf(ss, Clear); every other key
        // gets an empty caption.
        const QString caption = key == "cs" || key == "ss" ? (selected ? "Clear" : "Select") : "";
        QCOMPARE(f.Body(), BodyOf(key, caption));
        // The comparison above would also pass if both sides were empty, so the body must be
        // non-empty as well.
        QVERIFY(!f.Body().isEmpty());
    }

    // The backgrounds send "", and so does a disabled control, which counts as
    // its panel.
    void backgroundsEmptyThePanel_data()
    {
        QTest::addColumn<QString>("over");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("ClientFrame") << "ClientFrame" << false << kBackground;
        QTest::newRow("StaffFrame") << "StaffFrame" << false << kBackground;
        QTest::newRow("Picture1") << "Picture1" << false << kBackground;
        QTest::newRow("Picture3") << "Picture3" << false << kBackground;
        QTest::newRow("Picture3 beside the link") << "Picture3" << false << QPoint(60, 60);
        // With nothing picked these three are disabled, so the move falls through to their panel
        // and sends an empty key.
        QTest::newRow("disabled ClientDelete") << "ClientDelete" << false << QPoint();
        QTest::newRow("disabled Itemize(0)") << "Itemize0" << false << QPoint();
        QTest::newRow("disabled StaffUpdate") << "StaffUpdate" << false << QPoint();
        // With both panels picked it is the other way round: Add and the name box are the disabled
        // ones.
        QTest::newRow("disabled ClientAdd") << "ClientAdd" << true << QPoint();
        QTest::newRow("disabled ClientNameBox") << "ClientNameBox" << true << QPoint();
    }
    void backgroundsEmptyThePanel()
    {
        QFETCH(QString, over);
        QFETCH(bool, selected);
        QFETCH(QPoint, at);
        HelpFixture f;
        if (selected)
            SelectBothPanels(f);
        // The panel is first filled from a known key, so the empty strings afterwards show a
        // clearing and not a panel that was never set.
        f.MoveOver("Total");
        QCOMPARE(f.Title(), QStringLiteral("Total Outstanding"));
        f.MoveOver(over, Qt::NoModifier, at);
        QCOMPARE(f.Help()->LastHelpKey, QString());
        QCOMPARE(f.Title(), QString());
        QCOMPARE(f.Body(), QString());
    }

    // Time boxes, caption labels, the totals panel, the link and the window
    // around the panels send nothing.
    void otherControlsLeaveTheHelp_data()
    {
        QTest::addColumn<QString>("over");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("InHrs") << "InHrs" << QPoint();
        QTest::newRow("InMins") << "InMins" << QPoint();
        QTest::newRow("caption Client Name") << "Label2" << QPoint();
        QTest::newRow("caption Hours") << "Label6_1" << QPoint();
        QTest::newRow("caption Total Outstanding") << "Label7" << QPoint();
        QTest::newRow("TotalFrame") << "TotalFrame" << kBackground;
        QTest::newRow("WebLink") << "WebLink" << QPoint();
        QTest::newRow("window between the panels") << "Edit" << QPoint(1, 1);
    }
    void otherControlsLeaveTheHelp()
    {
        QFETCH(QString, over);
        QFETCH(QPoint, at);
        HelpFixture f;
        f.MoveOver("ClientAdd");
        // Edit is not a control name, so the main window itself is passed; (1,1) lies on the
        // window between the panels rather than on any child.
        f.MoveOver(over == "Edit" ? &f.edit : f.Control(over), Qt::NoModifier, at);
        // ca was set just before; all three values must come through the move untouched.
        QCOMPARE(f.Help()->LastHelpKey, QStringLiteral("ca"));
        QCOMPARE(f.Title(), QStringLiteral("Add New Client"));
        QCOMPARE(f.Body(), QStringLiteral("Adds the new client entered above."));
    }

    void freezingKeys_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("keys");
        QTest::addColumn<bool>("frozen");
        QTest::newRow("Shift") << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
        QTest::newRow("Ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
        QTest::newRow("Alt") << Qt::KeyboardModifiers(Qt::AltModifier) << true;
        QTest::newRow("Ctrl+Shift") << (Qt::ControlModifier | Qt::ShiftModifier) << true;
        // The logo key alone does not freeze: the help follows the pointer as with no key held,
        // ending on HelpLabel1's h.
        QTest::newRow("the logo key alone") << Qt::KeyboardModifiers(Qt::MetaModifier) << false;
    }
    // With the key held, the pointer travels from a button over the help
    // panel, its labels and a background, and the button's help stays.
    void freezingKeys()
    {
        QFETCH(Qt::KeyboardModifiers, keys);
        QFETCH(bool, frozen);
        HelpFixture f;
        f.MoveOver("InSave");
        f.MoveOver("Picture1", keys, kBackground);
        f.MoveOver("Helpframe", keys, kHelpBackground);
        f.MoveOver("HelpLabel1", keys);
        QCOMPARE(f.Help()->LastHelpKey, frozen ? QStringLiteral("save") : QStringLiteral("h"));
        QCOMPARE(f.Title(), frozen ? QStringLiteral("Save Charge.") : QStringLiteral("Quick Help"));
        // Let go, and the next move counts again.
        f.MoveOver("HelpLabel1", Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(f.Title(), QStringLiteral("Quick Help"));
    }

    // Both send "h": the texts are not set again.
    void panelToBodyKeepsTheTexts()
    {
        HelpFixture f;
        f.MoveOver("Helpframe", Qt::NoModifier, kHelpBackground);
        QCOMPARE(f.Title(), QStringLiteral("Quick Help"));
        // The labels are overwritten by hand, so any setting of the texts by a later move would
        // show as a change.
        f.Help()->HelpLabel[0]->setText(QStringLiteral("title as left"));
        f.Help()->HelpLabel[1]->setText(QStringLiteral("body as left"));
        f.MoveOver("HelpLabel1");
        f.MoveOver("HelpLabel0");
        QCOMPARE(f.Help()->LastHelpKey, QStringLiteral("h"));
        QCOMPARE(f.Title(), QStringLiteral("title as left"));
        QCOMPARE(f.Body(), QStringLiteral("body as left"));
        // Another key in between, and "h" sets them anew.
        f.MoveOver("ReCalc");
        f.MoveOver("HelpLabel1");
        QCOMPARE(f.Title(), QStringLiteral("Quick Help"));
    }

    // The key "cs" stays the same while the pointer stays on the button, so
    // the caption's change shows only after another key came in between.
    void pickWithThePointerOnSelect()
    {
        HelpFixture f;
        ReleaseButton* select = f.edit.ClientFrame->ClientSelect;
        f.MoveOver(select);
        QCOMPARE(f.Title(), QStringLiteral("Select Client"));
        // Picking a client turns the button's caption to Clear while the pointer never left it.
        f.PickClient(QStringLiteral("Acme"));
        QCOMPARE(select->text(), QStringLiteral("Clear"));
        // A further move on the same button still sends cs, so title and body keep the Select
        // form.
        f.MoveOver(select, Qt::NoModifier, QPoint(4, 4));
        QCOMPARE(f.Title(), QStringLiteral("Select Client"));
        QCOMPARE(f.Body(), QStringLiteral("Selects an existing client to check charges to date."));
        // ClientReset is enabled now that a client is picked and sends cr, so the return to Select
        // is a new key and the Clear form appears.
        f.MoveOver("ClientReset");
        f.MoveOver(select);
        QCOMPARE(f.Title(), QStringLiteral("Clear Selection"));
        QCOMPARE(f.Body(), QStringLiteral("Clears the selected client to add a new one."));
    }

    // A move with a button held counts like any other.
    void moveWithAButtonHeld()
    {
        HelpFixture f;
        f.MoveOver("ClientAdd");
        QWidget* bill = f.Control("ClientBill");
        // The event carries three positions of one point: local to the label, mapped into the main
        // window, and global.
        const QPoint at = bill->rect().center();
        QMouseEvent move(QEvent::MouseMove, at, bill->mapTo(&f.edit, at), bill->mapToGlobal(at),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        // sendEvent hands the move straight to the label and returns once it is handled, so the
        // title can be checked at once.
        QApplication::sendEvent(bill, &move);
        QCOMPARE(f.Title(), QStringLiteral("Client Charges to Date"));
    }
};

FENDREL_TEST(HoverTest)
#include "hover_test.moc"
