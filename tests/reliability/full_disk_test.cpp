// A real full disk: the data folder on a small tmpfs, filled to the last
// page or with one page left (room for the journal only). Each action, run in
// a real process through the real window, then start-up's recovery: the files
// are exactly as before with a message, or exactly as after without one. An
// action that needs no new space once its journal is written (Post, Change,
// with the month's history file begun and room left in its last page) goes
// through on the one page; Recalculate needs a page for each new account
// file before its journal.

#include "data_folder.h"
#include "probe_run.h"

#include "core/values/history_line.h"
#include "core/values/layouts.h"
#include "support/small_disk.h"
#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The month's history file with its header alone, for this month and the
// next (a run may cross into it).
void BeginHistory(const QString& dataFolder)
{
    const QDateTime now = QDateTime::currentDateTime();
    QDir().mkpath(dataFolder + kHistoryFolder);
    for (const QDateTime& month : {now, now.addMonths(1)})
        WriteFileBytes(HistoryFileFor(dataFolder, month), kHistoryHeader);
}

} // namespace

class FullDiskTest : public QObject {
    Q_OBJECT
private slots:
    void allOrNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("freePages");
        QTest::addColumn<bool>("historyBegun"); // the month's history file is there
        QTest::addColumn<bool>("applied");
        for (const char* action : {"addclient", "post", "reset", "change", "recalc"})
            QTest::newRow(qPrintable(QStringLiteral("%1, disk full").arg(action)))
                << action << 0 << true << false;
        // The journal takes the page; Add and Reset then need a new file, and
        // so does any action the month's first history line.
        QTest::newRow("addclient, one page") << "addclient" << 1 << true << false;
        QTest::newRow("post, one page") << "post" << 1 << true << true;
        QTest::newRow("post, one page, the month's first") << "post" << 1 << false << false;
        QTest::newRow("reset, one page") << "reset" << 1 << true << false;
        QTest::newRow("change, one page") << "change" << 1 << true << true;
        QTest::newRow("change, one page, the month's first") << "change" << 1 << false << false;
        // Gamma's new file takes the page; the journal then finds none.
        QTest::newRow("recalc, one page") << "recalc" << 1 << true << false;
    }
    void allOrNothing()
    {
        QFETCH(QString, action);
        QFETCH(int, freePages);
        QFETCH(bool, historyBegun);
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
        if (historyBegun)
            BeginHistory(data);
        const Snapshot before = TakeSnapshot(data);
        QVERIFY(RunProbe(home.path(), action).messages.isEmpty());
        const Snapshot after = TakeSnapshot(data);
        QVERIFY(after != before);
        QDir(data).removeRecursively();

        WriteFixture(data);
        if (historyBegun)
            BeginHistory(data);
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
