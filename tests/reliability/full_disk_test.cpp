// A real full disk: the data folder on a small tmpfs, filled to the last
// page or with one page left (room for the journal only). Each action, run in
// a real process through the real window, then start-up's recovery: the files
// are exactly as before with a message, or exactly as after without one. An
// action that needs no new space once its journal is written (Post, Change)
// goes through on the one page; Recalculate needs a page for each new account
// file before its journal.

#include "data_folder.h"
#include "probe_run.h"

#include "core/layouts.h"
#include "support/small_disk.h"
#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class FullDiskTest : public QObject {
    Q_OBJECT
private slots:
    void allOrNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("freePages");
        QTest::addColumn<bool>("applied");
        for (const char* action : {"addclient", "post", "reset", "change", "recalc"})
            QTest::newRow(qPrintable(QStringLiteral("%1, disk full").arg(action)))
                << action << 0 << false;
        // The journal takes the page; Add and Reset then need a new file.
        QTest::newRow("addclient, one page") << "addclient" << 1 << false;
        QTest::newRow("post, one page") << "post" << 1 << true;
        QTest::newRow("reset, one page") << "reset" << 1 << false;
        QTest::newRow("change, one page") << "change" << 1 << true;
        // Gamma's new file takes the page; the journal then finds none.
        QTest::newRow("recalc, one page") << "recalc" << 1 << false;
    }
    void allOrNothing()
    {
        QFETCH(QString, action);
        QFETCH(int, freePages);
        QFETCH(bool, applied);
        QTemporaryDir home;
        const QString disk = home.path() + "/Tarvo Software";
        QVERIFY(QDir().mkpath(disk));
        SmallDisk small(disk);
        if (!small.Mounted())
            QSKIP(qPrintable("a tmpfs cannot be mounted here (" + small.Error()
                             + "); the fault sweep covers a failing disk"));
        const QString data = disk + "/Quillet/";

        // What the action does with room to spare, for comparison.
        WriteFixture(data);
        const Snapshot before = TakeSnapshot(data);
        QVERIFY(RunProbe(home.path(), action).messages.isEmpty());
        const Snapshot after = TakeSnapshot(data);
        QVERIFY(after != before);
        QDir(data).removeRecursively();

        WriteFixture(data);
        QVERIFY(small.Fill(freePages));
        const ProbeRun run = RunProbe(home.path(), action);
        QVERIFY(run.finished && !run.killed);
        QVERIFY(RunProbe(home.path(), "recover").exitCode == 0);
        const Snapshot now = TakeSnapshot(data);
        QVERIFY2(BrokenRules(now).isEmpty(), qPrintable(BrokenRules(now).join("; ")));
        QVERIFY2(now == (applied ? after : before),
                 qPrintable(Difference(now, applied ? after : before)));
        QCOMPARE(run.messages.size(), applied ? 0 : 1);
        if (!applied) {
            QVERIFY2(run.messages.first().contains("No space left on device"),
                     qPrintable(run.messages.first()));
            QVERIFY2(run.messages.first().endsWith(action == "recalc" ? "No bill was recalculated."
                                                                      : "Nothing was changed."),
                     qPrintable(run.messages.first()));
            QCOMPARE(run.shown.value("Total"), QStringLiteral("107.50"));
        }
    }
};

FENDREL_TEST(FullDiskTest)
#include "full_disk_test.moc"
