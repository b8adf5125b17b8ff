// The quick help's table held against the real main window: every control
// there either hands the help panel a key that has its texts or is one that
// is known to send none, every text is reached from a control the window
// has, and a key with a row per caption follows a button that shows those
// captions. Looking a key up compares exactly.

#include "help_fixture.h"

#include "core/values/help_table.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QtTest>

namespace {

// The controls of the main window that hand the help panel nothing, so that
// moving over them leaves it as it is: the time boxes, the captions beside
// other controls, the totals panel, the web link and the focus stop.
const QStringList kSilentControls = {
    "Holdfocus", "InHrs",    "InMins",   "Label1",         "Label2",     "Label4",
    "Label5",    "Label6_0", "Label6_1", "Label6_2",       "Label6_3",   "Label7",
    "WebLink",   "TotalFrame",           "StaffCostLabel", "StaffLabel",
};

// Every named control of the main window, by object name.
QMap<QString, QWidget*> ControlsOf(const QWidget& window)
{
    QMap<QString, QWidget*> controls;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        const QString name = control->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            controls.insert(name, control);
    }
    return controls;
}

} // namespace

class HelpTableTest : public QObject {
    Q_OBJECT
private slots:
    // Each named control of the window hands a key with texts for either
    // caption, or is one of the silent ones; neither list names a control
    // the window lacks.
    void everyControlHasItsHelp()
    {
        HelpFixture f;
        const QMap<QString, QWidget*> controls = ControlsOf(f.edit);
        for (auto it = controls.begin(); it != controls.end(); ++it) {
            const std::optional<QStringView> key = HoverKeyOf(it.key());
            QVERIFY2(bool(key) != kSilentControls.contains(it.key()), qPrintable(it.key()));
            if (key)
                QVERIFY2(HelpTextFor(*key, kSelectCaption) && HelpTextFor(*key, u"Clear"),
                         qPrintable(it.key()));
        }
        for (const HoverControl& hover : HoverControls())
            QVERIFY2(controls.contains(hover.control.toString()),
                     qPrintable(hover.control.toString() + " is not in the window"));
        for (const QString& silent : kSilentControls)
            QVERIFY2(controls.contains(silent), qPrintable(silent + " is not in the window"));
    }

    // Each row is reached from a control the window has; a key with a row
    // for each caption has one for "Select" and one for the other, and its
    // caption button hands that key.
    void everyRowHasItsControl()
    {
        HelpFixture f;
        const QMap<QString, QWidget*> controls = ControlsOf(f.edit);
        for (const HelpRow& row : HelpRows()) {
            const QString key = row.key.toString();
            const bool reached = std::any_of(HoverControls().begin(), HoverControls().end(),
                                             [&](const HoverControl& hover) {
                return hover.key == row.key && controls.contains(hover.control.toString());
            });
            QVERIFY2(reached, qPrintable("no control hands \"" + key + "\""));
            const auto same = [&](CaptionRow when) {
                return std::count_if(HelpRows().begin(), HelpRows().end(), [&](const HelpRow& other) {
                    return other.key == row.key && other.when == when;
                });
            };
            if (row.when == CaptionRow::Any) {
                QVERIFY2(same(CaptionRow::Any) == 1 && same(CaptionRow::Select) == 0
                             && same(CaptionRow::Other) == 0,
                         qPrintable(key));
                QVERIFY2(CaptionControlOf(row.key).isEmpty(), qPrintable(key));
                continue;
            }
            QVERIFY2(same(CaptionRow::Select) == 1 && same(CaptionRow::Other) == 1, qPrintable(key));
            const QString button = CaptionControlOf(row.key).toString();
            QVERIFY2(qobject_cast<QAbstractButton*>(controls.value(button)), qPrintable(key));
            QCOMPARE(HoverKeyOf(button).value_or(QStringView()).toString(), key);
        }
    }

    // What the panel shows: a title and a body for every key but the
    // panels' own, paragraphs parted only by the one break.
    void everyRowHasItsText()
    {
        for (const HelpRow& row : HelpRows()) {
            const QString key = row.key.toString();
            QCOMPARE(row.title.isEmpty(), key.isEmpty());
            QCOMPARE(row.body.isEmpty(), key.isEmpty());
            if (key.isEmpty())
                continue;
            for (const QString& paragraph : row.body.toString().split(kHelpParagraphBreak.toString()))
                QVERIFY2(!paragraph.isEmpty() && !paragraph.contains(u'\r') && !paragraph.contains(u'\n')
                             && paragraph.trimmed() == paragraph,
                         qPrintable(key + ": " + paragraph));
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
