// Every writing action, stopped at every data-file call it makes: the call
// fails with ENOSPC, with EIO, every call fails from there on, or the process
// is killed just before it. Each run is a real process driving the real main
// window (reliability_probe); then start-up's recovery runs in another. After
// that the files must be exactly as before the action or exactly as after
// it, keep their rules (lengths, headers, total), and a message must have
// been shown if and only if the action was not applied. What the window
// shows and holds in memory must match the files.

#include "data_folder.h"
#include "probe_run.h"

#include "core/layouts.h"
#include "support/test_registry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Outcome = ProbeRun;

bool Recover(const QString& home, QString* problem)
{
    const ProbeRun run = RunProbe(home, "recover");
    *problem = run.messages.join(" / ");
    return run.finished && !run.killed && run.exitCode == 0;
}

QString Money2(qint64 units)
{
    return FormatMoney(Money::FromUnits(units));
}

// What the window shows must be what the files hold.
QString ShownMismatch(const QString& action, const Outcome& run, const Snapshot& files)
{
    QStringList wrong;
    const auto expect = [&](const QString& key, const QString& value) {
        if (run.shown.value(key) != value)
            wrong << QStringLiteral("%1 is \"%2\", the files say \"%3\"")
                         .arg(key, run.shown.value(key), value);
    };
    const QString total = Money2(ValueOf(files, "Tot.dat"));
    expect("TotalOutstanding", total);
    expect("Total", total);
    bool acme = false;
    const qint64 acmeBill = ValueOf(files, "Clients/Acme.dat", &acme);
    if (action == "reset" || action == "post") {
        expect("CurrentClientBill", Money2(acmeBill));
        expect("ClientBill", Money2(acmeBill));
    }
    if (action == "delete") {
        expect("InClient", acme ? "Acme" : "");
        expect("ClientBill", acme ? Money2(acmeBill) : "");
    }
    if (action == "post")
        expect("InHrs", files.value("Clients/Acme.dat").size() > 8 + 2 * kRecordBytes ? "" : "1");
    bool design = false;
    const qint64 rate = ValueOf(files, "Staff/Design.dat", &design);
    if (action == "change") {
        expect("CurrentRate", Money2(rate));
        // A change that did not happen leaves the typed rate for another try.
        expect("StaffCostBox", rate == 900000 ? "90.00" : "90");
    }
    if (action == "deleterate")
        expect("InStaff", design ? "Design" : "");
    if (action == "addclient")
        expect("ClientNameBox", files.contains("Clients/Newco.dat") ? "" : "Newco");
    if (action == "addrate")
        expect("StaffNameBox", files.contains("Staff/Legal.dat") ? "" : "Legal");
    return wrong.join("; ");
}

} // namespace

class FaultSweepTest : public QObject {
    Q_OBJECT
private slots:
    void sweep_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("addclient") << "addclient";
        QTest::newRow("reset") << "reset";
        QTest::newRow("delete") << "delete";
        QTest::newRow("addrate") << "addrate";
        QTest::newRow("change") << "change";
        QTest::newRow("deleterate") << "deleterate";
        QTest::newRow("post") << "post";
    }
    void sweep()
    {
        QFETCH(QString, action);
        QTemporaryDir dir;
        const QString home = dir.path();
        const QString data = home + "/Tarvo Software/Quillet/";
        const auto fresh = [&] {
            QDir(home + "/Tarvo Software").removeRecursively();
            WriteFixture(data);
        };

        fresh();
        const Snapshot before = TakeSnapshot(data);
        QVERIFY2(BrokenRules(before).isEmpty(), qPrintable(BrokenRules(before).join("; ")));
        const Outcome clean = RunProbe(home, action, QString());
        QVERIFY(!clean.killed);
        QVERIFY2(clean.messages.isEmpty(), qPrintable(clean.messages.join(" / ")));
        const Snapshot after = TakeSnapshot(data);
        QVERIFY2(after != before, "the action changed nothing");
        QVERIFY2(BrokenRules(after).isEmpty(), qPrintable(BrokenRules(after).join("; ")));
        QVERIFY(clean.calls > 0);

        int runs = 0;
        for (const QString mode : {"ENOSPC", "EIO", "+EIO", "KILL"}) {
            for (long n = 1;; ++n) {
                const QString fault = mode.startsWith('+')
                                          ? QStringLiteral("%1+:%2").arg(n).arg(mode.mid(1))
                                          : QStringLiteral("%1:%2").arg(n).arg(mode);
                const QString where = QStringLiteral("%1 at %2").arg(action, fault);
                fresh();
                const Outcome run = RunProbe(home, action, fault);
                ++runs;
                QVERIFY2(run.finished, qPrintable(where + ": the probe hung"));
                const Snapshot stopped = TakeSnapshot(data);
                QString problem;
                QVERIFY2(Recover(home, &problem), qPrintable(where + ": recovery failed: " + problem));
                const Snapshot recovered = TakeSnapshot(data);

                const QStringList broken = BrokenRules(recovered);
                QVERIFY2(broken.isEmpty(), qPrintable(where + ": " + broken.join("; ")));
                const bool applied = recovered == after;
                QVERIFY2(applied || recovered == before,
                         qPrintable(where + ": neither before nor after: "
                                    + Difference(recovered, after)));
                if (run.killed)
                    continue;
                QVERIFY2(run.messages.size() <= 1, qPrintable(where + ": " + run.messages.join(" / ")));
                QVERIFY2(run.messages.isEmpty() == applied,
                         qPrintable(where + (applied ? ": applied, yet a message: "
                                                     : ": not applied, and no message")
                                    + run.messages.join("")));
                // Done, or undone at once; only an undo that itself kept
                // failing leaves the rest to the next start, and says so.
                if (applied || !run.messages.first().contains("restart"))
                    QVERIFY2(stopped == recovered,
                             qPrintable(where + ": only the next start finished: "
                                        + Difference(stopped, recovered)));
                const QString mismatch = ShownMismatch(action, run, recovered);
                QVERIFY2(mismatch.isEmpty(), qPrintable(where + ": " + mismatch));
                if (run.calls < n) {
                    // The fault was never reached: the action ran to its end.
                    QVERIFY(applied);
                    break;
                }
                QVERIFY2(n < 500, "the action does not end");
            }
        }
        qInfo("%s: %ld calls, %d faulted runs", qPrintable(action), clean.calls, runs);
    }
};

FENDREL_TEST(FaultSweepTest)
#include "fault_sweep_test.moc"
