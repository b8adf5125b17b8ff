// The quick help's texts, character for character, and the keys of the
// main window's controls.

#include "core/values/help_table.h"

#include "support/test_registry.h"

#include <QtTest>

namespace {

struct ExpectedText {
    const char* key;
    const char* caption; // of the key's Select button, for the keys with two rows
    const char* title;
    QStringList paragraphs;
};

const QString kQuote = QStringLiteral("\"");

// The texts as the help shows them, one paragraph an item.
const QList<ExpectedText> kTexts = {
    {"", "", "", {""}},
    {"t1", "", "Total Outstanding", {"Shows the total charges due from all clients."}},
    {"rec", "", "Recalculate",
     {"Recalculates all client bills and total outstanding based on current charge rates."}},
    {"save", "", "Save Charge.",
     {"Bills selected client for the time entered at the rate for the selected Dept. or staff member.",
      "Keyboard shortcut - Enter."}},
    {"is2", "", "Select Dept.",
     {"Select the staff or Dept. to charge for.", "Keyboard shortcut - Down Arrow."}},
    {"is1", "", "Select Client",
     {"Select the client to charge.", "Keyboard shortcut - Up Arrow."}},
    {"is", "", "Dept. to bill for",
     {"Click " + kQuote + "Select" + kQuote + " or type down arrow to select."}},
    {"ic", "", "Client to be Billed",
     {"Click " + kQuote + "Select" + kQuote + " or type up arrow to select."}},
    {"su", "", "Update Charge Rate",
     {"Updates the charge rate for the selected Dept. or staff member.",
      "Does not alter charges already entered unless you click Recalculate."}},
    {"cb", "", "Client Charges to Date", {"Shows the total charges for the selected client."}},
    {"ci", "", "Itemize Client Charges",
     {"Displays a printable list of the charges for the selected client."}},
    {"si", "", "Itemize Charge Rates",
     {"Displays a printable list of the charge rates for all departments."}},
    {"ti", "", "Itemize Client Charges",
     {"Displays a printable list of the totals for all clients."}},
    {"cr", "", "Reset Charges",
     {"Resets the charges for the selected client to zero.", "Use after client has been billed."}},
    {"h", "", "Quick Help",
     {"Shows help for the item the mouse is over.",
      "You can also click on this help panel to minimize the program to the system tray.",
      "If you use the Windows Magnifier, you can freeze this display while you read it. Hold down "
      "the Ctrl key to move the mouse here without the help changing."}},
    {"sn", "", "Staff Member or Department Name",
     {"Enter the name of the staff member or department with the charge rate per hour and click "
      "add (or hit Enter)."}},
    {"cn", "", "Client Name", {"Type clients name and click add (or hit enter) to add clients."}},
    {"sd", "", "Delete Staff Member or Department",
     {"Deletes the selected staff member or department."}},
    {"cd", "", "Delete Client", {"Deletes the selected client."}},
    {"ss", "Select", "Select Staff Member or Department Name",
     {"Selects an existing staff member or department to update the charge rate."}},
    {"ss", "Clear", "Clear Selection",
     {"Clears the name and charge rate fields for adding a new Dept. or staff member."}},
    {"cs", "Select", "Select Client", {"Selects an existing client to check charges to date."}},
    {"cs", "Clear", "Clear Selection", {"Clears the selected client to add a new one."}},
    {"sc", "", "Staff Member or Department Charge Rate",
     {"This is the amount you bill clients per hour for this staff member or department.",
      "Enter a number only. For example 75.00 Do not include currency symbol.",
      "USA number format only - Use . for the decimal symbol."}},
    {"sa", "", "Add New Staff Member or Department",
     {"Adds the new staff member or department and charge rate entered above."}},
    {"ca", "", "Add New Client", {"Adds the new client entered above."}},
};

} // namespace

class HelpTableTest : public QObject {
    Q_OBJECT
private slots:
    void everyTextAsShown()
    {
        for (const ExpectedText& expected : kTexts) {
            const QString row = QString::fromLatin1(expected.key) + " " + expected.caption;
            const std::optional<HelpText> text = HelpTextFor(QString::fromLatin1(expected.key),
                                                             QString::fromLatin1(expected.caption));
            QVERIFY2(text, qPrintable(row));
            QCOMPARE(text->title, QString::fromLatin1(expected.title));
            QCOMPARE(text->body, expected.paragraphs.join("\r\n\r\n"));
        }
        // Nothing else in the table: each row stands above, once.
        QCOMPARE(HelpRows().size(), size_t(kTexts.size()));
        for (const HelpRow& row : HelpRows()) {
            const auto same = [&](const ExpectedText& e) {
                return row.key == QString::fromLatin1(e.key) && row.title == QString::fromLatin1(e.title)
                    && row.body == e.paragraphs.join("\r\n\r\n");
            };
            QCOMPARE(std::count_if(kTexts.begin(), kTexts.end(), same), 1);
        }
    }

    // A key compares exactly; the two-row keys take the select row only for
    // the caption "Select" exactly.
    void lookUp_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("title");
        QTest::newRow("cs, Select") << "cs" << "Select" << true << "Select Client";
        QTest::newRow("cs, lower-case select") << "cs" << "select" << true << "Clear Selection";
        QTest::newRow("cs, no caption") << "cs" << "" << true << "Clear Selection";
        QTest::newRow("ss, Select with a blank") << "ss" << "Select " << true << "Clear Selection";
        QTest::newRow("one-row key ignores the caption") << "ca" << "Clear" << true << "Add New Client";
        QTest::newRow("upper case") << "CS" << "Select" << false << "";
        QTest::newRow("trailing blank") << "h " << "" << false << "";
        QTest::newRow("prefix of a key") << "sav" << "" << false << "";
        QTest::newRow("unknown") << "x" << "" << false << "";
    }
    void lookUp()
    {
        QFETCH(QString, key);
        QFETCH(QString, caption);
        QFETCH(bool, known);
        QFETCH(QString, title);
        const std::optional<HelpText> text = HelpTextFor(key, caption);
        QCOMPARE(bool(text), known);
        if (known)
            QCOMPARE(text->title, title);
    }

    void keysOfTheControls_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("sends");
        QTest::addColumn<QString>("key");
        QTest::newRow("ClientFrame") << "ClientFrame" << true << "";
        QTest::newRow("Picture3") << "Picture3" << true << "";
        QTest::newRow("inStaffSelect, lower-case i") << "inStaffSelect" << true << "is2";
        QTest::newRow("InStaffSelect") << "InStaffSelect" << false << "";
        QTest::newRow("Itemize(2)") << "Itemize2" << true << "ti";
        QTest::newRow("Itemize(3)") << "Itemize3" << false << "";
        QTest::newRow("HelpLabel(1)") << "HelpLabel1" << true << "h";
        QTest::newRow("TotalFrame") << "TotalFrame" << false << "";
        QTest::newRow("InHrs") << "InHrs" << false << "";
        QTest::newRow("WebLink") << "WebLink" << false << "";
    }
    void keysOfTheControls()
    {
        QFETCH(QString, control);
        QFETCH(bool, sends);
        QFETCH(QString, key);
        const std::optional<QStringView> found = HoverKeyOf(control);
        QCOMPARE(bool(found), sends);
        if (sends)
            QCOMPARE(found->toString(), key);
    }
};

FENDREL_TEST(HelpTableTest)
#include "help_table_test.moc"
