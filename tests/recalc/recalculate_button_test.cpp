// The Recalculate button on the real main window: the Wait window's place,
// caption and second, the wait cursor and the focus, Tot.dat and the labels
// afterwards, and the client name box.

#include "accounts/client_panel.h"
#include "app/edit.h"
#include "app/totals_panel.h"
#include "billing/recalculate.h"
#include "billing/time_entry_panel.h"
#include "core/actions/recalculation.h"
#include "core/disk/data_file.h"
#include "core/journal/journal.h"
#include "core/values/global.h"
#include "core/values/layouts.h"
#include "widgets/release_button.h"

#include "recalc_fixture.h"
#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QtTest>

namespace {

// What the Wait window looked like while it stood.
struct SeenWait {
    // How many times the Wait window was reported; each press of the button is expected to report
    // it once, and a key press none.
    int count = 0;
    bool visible = false;
    QString title;
    QString caption;
    bool bold = false;
    Qt::Alignment alignment;
    QRect labelPlace;
    QSize clientSize;
    QRect frame;
    Qt::WindowFlags flags;
    int cursor = -1; // the override cursor's shape, -1 for none
    bool focusOnHours = false;
    // Milliseconds from the watch's start to the Wait window appearing, on the same clock as
    // ElapsedMs, so their difference is how long the window stood.
    qint64 shownAtMs = 0;
};

// Installs a Wait observer for its own lifetime and keeps a snapshot of the Wait window, its
// label, the cursor and the focus from the moment the window is reported.
class WaitWatch {
public:
    explicit WaitWatch(Edit& edit)
    {
        // The clock starts before the observer is installed, so shownAtMs and ElapsedMs share one
        // origin.
        clock_.start();
        SetWaitObserver([this, &edit](QWidget* wait) {
            ++seen.count;
            seen.visible = wait->isVisible();
            seen.title = wait->windowTitle();
            const auto* label = wait->findChild<QLabel*>(QStringLiteral("Label1"));
            // With no label named "Label1", the caption, bold, alignment and place keep their
            // defaults, so the checks on them fail.
            if (label) {
                seen.caption = label->text();
                seen.bold = label->font().bold();
                seen.alignment = label->alignment();
                seen.labelPlace = label->geometry();
            }
            seen.clientSize = wait->size();
            seen.frame = wait->frameGeometry();
            seen.flags = wait->windowFlags();
            seen.cursor = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : -1;
            seen.focusOnHours = edit.focusWidget() == edit.Picture1->InHrs;
            seen.shownAtMs = clock_.elapsed();
        });
    }
    // The observer captures this watch and the window by reference, so it is cleared before either
    // is gone.
    ~WaitWatch() { SetWaitObserver({}); }
    qint64 ElapsedMs() const { return clock_.elapsed(); }
    SeenWait seen;

private:
    QElapsedTimer clock_;
};

// Looks through the top-level widgets for a visible one named "Wait", to check the window is gone
// once the run returns.
bool AnyWaitWindowShown()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("Wait") && widget->isVisible())
            return true;
    }
    return false;
}

} // namespace

class RecalculateButtonTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { CloseAllSlots(); }

    void waitWindowCursorAndTotal()
    {
        TempDataHome home;
        const Office office{home.DataPath()};
        // Design at 90.00 an hour: Acme's single 30-minute record becomes 45.00, and Bolt's
        // records-free header becomes 0, so the total goes from 37.00 to 45.00.
        office.Rate(QStringLiteral("Design.dat"), MoneyBytes(9000));
        office.Client(QStringLiteral("Acme.dat"), Account(3000, {Record("Design", 30, 3000)}));
        // A header with no records behind it comes to 0.
        office.Client(QStringLiteral("Bolt.dat"), Account(700));
        WriteFileBytes(home.DataPath() + QStringLiteral("Tot.dat"), MoneyBytes(3700));
        Global::TotalOutstanding = Cents(3700);
        // A stale entry after the empty first one; the run is expected to leave only the empty
        // entry.
        Global::FileList = QStringList{QString(), QStringLiteral("stale.dat")};

        Edit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        // Focus is put elsewhere, so focusOnHours shows that the run itself moved the focus to the
        // hours box.
        edit.Holdfocus->setFocus(); // anywhere but the hours box
        WaitWatch watch(edit);
        // The right button is used, and the run is expected to start on it all the same.
        PressRelease(edit.TotalFrame->ReCalc, Qt::RightButton);
        // PressRelease returns only after the run, so this is the time the whole press took.
        const qint64 elapsed = watch.ElapsedMs();

        const SeenWait& seen = watch.seen;
        QCOMPARE(seen.count, 1);
        QVERIFY(seen.visible);
        QCOMPARE(seen.title, QStringLiteral(" Tarvo"));
        QCOMPARE(seen.caption, QStringLiteral("Please Wait"));
        QVERIFY(seen.bold);
        QVERIFY(seen.alignment & Qt::AlignHCenter);
        QCOMPARE(seen.labelPlace, PixelsOfTwips(36, 576, 1992, 480));
        QCOMPARE(seen.clientSize, PixelsOfTwips(0, 0, 2052, 1704).size());
        QVERIFY(!(seen.flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                                | Qt::WindowCloseButtonHint)));
        // Bottom edges together; the left edge on the totals panel's.
        QCOMPARE(seen.frame.bottom(), edit.frameGeometry().bottom());
        QCOMPARE(seen.frame.left(), edit.TotalFrame->mapToGlobal(QPoint(0, 0)).x());
        QCOMPARE(seen.cursor, int(Qt::WaitCursor));
        QVERIFY(seen.focusOnHours);
        // The Wait window must have stood for at least one second before the run returned.
        QVERIFY2(elapsed - seen.shownAtMs >= 1000, qPrintable(QString::number(elapsed)));

        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!AnyWaitWindowShown());
        QCOMPARE(Global::FileList, QStringList{QString()});
        QCOMPARE(FileBytes(home.DataPath() + QStringLiteral("Tot.dat")), MoneyBytes(4500));
        QCOMPARE(Global::TotalOutstanding, Cents(4500));
        QCOMPARE(edit.TotalFrame->Total->text(), QStringLiteral("45.00"));
        // Nothing of the run is left beside the data files and the history.
        QCOMPARE(QDir(home.DataPath()).entryList(QDir::Hidden | QDir::AllEntries | QDir::System
                                                 | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral(".history"), QStringLiteral("Clients"),
                              QStringLiteral("Staff"), QStringLiteral("Tot.dat")}));
        QCOMPARE(QDir(home.ClientsPath()).entryList(QDir::Hidden | QDir::AllEntries | QDir::System
                                                    | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("Acme.dat"), QStringLiteral("Bolt.dat")}));
    }

    // With no account files, the run still shows the Wait window for a second and writes a zero
    // total, whatever Tot.dat held before.
    void emptyClientsFolder()
    {
        TempDataHome home;
        WriteFileBytes(home.DataPath() + QStringLiteral("Tot.dat"), MoneyBytes(123456));
        Global::TotalOutstanding = Cents(123456);
        Edit edit;
        edit.show();
        WaitWatch watch(edit);
        PressRelease(edit.TotalFrame->ReCalc);
        QCOMPARE(watch.seen.count, 1);
        QVERIFY(watch.ElapsedMs() - watch.seen.shownAtMs >= 1000);
        QCOMPARE(FileBytes(home.DataPath() + QStringLiteral("Tot.dat")), QByteArray(8, '\0'));
        QCOMPARE(edit.TotalFrame->Total->text(), QStringLiteral("0.00"));
    }

    // A journal left by a change whose undo could not finish is put back
    // before the run: repricing the half-changed file and then letting the
    // journal undo it later would leave Tot.dat off the headers.
    void pendingChangePutBackFirst()
    {
        TempDataHome home;
        const QString acme = home.ClientsPath() + QStringLiteral("Acme.dat");
        const QByteArray before = Account(3000, {Record("Gone", 30, 3000)});
        WriteFileBytes(acme, before);
        WriteFileBytes(home.DataPath() + QStringLiteral("Tot.dat"), MoneyBytes(3000));
        Global::TotalOutstanding = Cents(3000);
        const QString journal = home.DataPath() + QStringLiteral(".journal");
        {
            JournaledChange change(home.DataPath());
            change.Keep(acme);
            change.Begin();
            // The copy is taken while the change is under way, when the journal exists; leaving
            // the scope undoes the change and removes the journal.
            QVERIFY(QFile::copy(journal, journal + QStringLiteral(".kept")));
        } // undone here; the kept copy stands for a journal whose undo failed
        // Restoring the copy puts back a journal for a change that was undone, as if its undo had
        // failed.
        QVERIFY(QFile::rename(journal + QStringLiteral(".kept"), journal));
        // Half-changed content: repriced without the journal's undo, Tot.dat would follow this
        // 999.00 header instead of 30.00.
        WriteFileBytes(acme, Account(99900, {Record("Gone", 30, 99900)}));

        Edit edit;
        edit.show();
        PressRelease(edit.TotalFrame->ReCalc);
        // Acme is back to its kept bytes and the total to 30.00, and the journal is consumed by
        // the run.
        QCOMPARE(FileBytes(acme), before);
        QCOMPARE(FileBytes(home.DataPath() + QStringLiteral("Tot.dat")), MoneyBytes(3000));
        QVERIFY(!QFileInfo::exists(journal));
    }

    // Space and Return on the focused button start no run: no Wait window, and Tot.dat keeps its
    // 1.00.
    void keyboardDoesNothing()
    {
        TempDataHome home;
        WriteFileBytes(home.DataPath() + QStringLiteral("Tot.dat"), MoneyBytes(100));
        Edit edit;
        edit.show();
        WaitWatch watch(edit);
        edit.TotalFrame->ReCalc->setFocus();
        QTest::keyClick(edit.TotalFrame->ReCalc, Qt::Key_Space);
        QTest::keyClick(edit.TotalFrame->ReCalc, Qt::Key_Return);
        QCOMPARE(watch.seen.count, 0);
        QCOMPARE(FileBytes(home.DataPath() + QStringLiteral("Tot.dat")), MoneyBytes(100));
    }

    void clientNameBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("bill");      // ClientBill afterwards
        QTest::addColumn<qint64>("currentCents"); // CurrentClientBill afterwards
        // Cleared panel, nothing picked: the typed name alone decides.
        QTest::newRow("typed name of a client") << "Acme" << "45.00" << qint64(4500);
        // The name must match the file name in its letter case; otherwise the bill label stays
        // empty and CurrentClientBill keeps its -1.
        QTest::newRow("letter case differs") << "acme" << "" << qint64(-1);
        QTest::newRow("no such client") << "Acm" << "" << qint64(-1);
    }
    void clientNameBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, bill);
        QFETCH(qint64, currentCents);
        TempDataHome home;
        const Office office{home.DataPath()};
        office.Rate(QStringLiteral("Design.dat"), MoneyBytes(9000));
        office.Client(QStringLiteral("Acme.dat"), Account(3000, {Record("Design", 30, 3000)}));
        WriteFileBytes(home.DataPath() + QStringLiteral("Tot.dat"), MoneyBytes(3000));
        // Preset to -1 so that rows with no matching client can show it untouched.
        Global::CurrentClientBill = Cents(-1);
        Edit edit;
        edit.ClientFrame->SetClientPanel(1);
        edit.ClientFrame->ClientNameBox->setText(typed);
        edit.show();
        PressRelease(edit.TotalFrame->ReCalc);
        QCOMPARE(edit.ClientFrame->ClientBill->text(), bill);
        QCOMPARE(Global::CurrentClientBill, Cents(currentCents));
        // Whatever was typed, the run reprices Acme to 45.00 and the total follows.
        QCOMPARE(Global::TotalOutstanding, Cents(4500));
    }
};

FENDREL_TEST(RecalculateButtonTest)
#include "recalculate_button_test.moc"
