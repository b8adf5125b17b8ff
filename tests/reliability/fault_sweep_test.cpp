// Every writing action, stopped at every data-file call it makes: the call
// fails with ENOSPC, with EIO, every call fails from there on, or the process
// is killed just before it. Each run is a real process driving the real main
// window (reliability_probe); then start-up's recovery runs in another. After
// that the files must be exactly as before the action or exactly as after
// it, keep their rules (lengths, headers, total, nothing hidden left but the
// history, whose last lines agree with the files), and a message must have
// been shown if and only if the action was not applied.
// What the window shows and holds in memory must match the files. The runs
// of one action go side by side, each in a folder of its own
// (FENDREL_SWEEP_JOBS at a time, half the processors by default).

#include "data_folder.h"
#include "probe_run.h"

#include "core/values/layouts.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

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
    if (action == "reset" || action == "post" || action == "recalc") {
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

void WriteFixtureFor(const QString& action, const QString& dataFolder)
{
    QDir(dataFolder).removeRecursively();
    if (action == "recalc")
        WriteRecalculationFixture(dataFolder);
    else
        WriteFixture(dataFolder);
}

QStringList EmptyRatesFor(const QString& action)
{
    return action == "recalc" ? kEmptyRatesOfRecalculationFixture : QStringList();
}

// Where a run is stopped and how: "ENOSPC", "EIO", "+EIO" (that call and
// every one after it) or "KILL", at the data-file call `at`.
struct Fault {
    QString mode;
    long at = 0;
    QString Text() const
    {
        return mode.startsWith('+') ? QStringLiteral("%1+:%2").arg(at).arg(mode.mid(1))
                                    : QStringLiteral("%1:%2").arg(at).arg(mode);
    }
};

// Everything in the home folder but the data folder, as SnapshotOf gives it.
// Nothing an action or the recovery does may change it.
Snapshot OutsideTheDataFolder(const QString& home, const QString& dataFolder)
{
    Snapshot outside = SnapshotOf(home);
    const QString data = QDir(home).relativeFilePath(QDir::cleanPath(dataFolder));
    outside.removeIf([&](const auto& entry) {
        return entry.key() == data || entry.key().startsWith(data + '/');
    });
    return outside;
}

// A file and a folder beside the data folder, for the check above to watch.
void PlantNeighbours(const QString& home)
{
    QDir(home).mkpath("Neighbour/Clients");
    QFile file(home + "/Neighbour/Clients/Acme.dat");
    if (file.open(QIODevice::WriteOnly))
        file.write("not the program's");
}

// One faulted run and the start after it.
struct FaultedRun {
    Fault fault;
    Outcome run;
    Snapshot stopped;
    bool recovered = false;
    QString recoveryProblem;
    Snapshot afterRecovery;
    bool outsideKept = false; // nothing outside the data folder changed
};

FaultedRun RunFaulted(const QString& action, const Fault& fault)
{
    FaultedRun result;
    result.fault = fault;
    QTemporaryDir dir;
    const QString home = dir.path();
    const QString data = home + "/Tarvo Software/Quillet/";
    WriteFixtureFor(action, data);
    PlantNeighbours(home);
    const Snapshot outside = OutsideTheDataFolder(home, data);
    result.run = RunProbe(home, action, fault.Text());
    result.stopped = TakeSnapshot(data);
    result.recovered = Recover(home, &result.recoveryProblem);
    result.afterRecovery = TakeSnapshot(data);
    result.outsideKept = OutsideTheDataFolder(home, data) == outside;
    return result;
}

// Every fault in turn, several processes at a time; results in fault order.
std::vector<FaultedRun> RunAll(const QString& action, const std::vector<Fault>& faults)
{
    std::vector<FaultedRun> results(faults.size());
    const int jobs = qEnvironmentVariableIsSet("FENDREL_SWEEP_JOBS")
                         ? qMax(1, qEnvironmentVariableIntValue("FENDREL_SWEEP_JOBS"))
                         : qMax(2, QThread::idealThreadCount() / 2);
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int j = 0; j < jobs; ++j) {
        workers.emplace_back([&] {
            for (std::size_t i = next++; i < faults.size(); i = next++)
                results[i] = RunFaulted(action, faults[i]);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    return results;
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
        QTest::newRow("recalc") << "recalc";
    }
    void sweep()
    {
        QFETCH(QString, action);
        const QStringList emptyRates = EmptyRatesFor(action);
        QTemporaryDir dir;
        const QString home = dir.path();
        const QString data = home + "/Tarvo Software/Quillet/";

        WriteFixtureFor(action, data);
        const Snapshot before = TakeSnapshot(data);
        QVERIFY2(BrokenRules(before, emptyRates).isEmpty(),
                 qPrintable(BrokenRules(before, emptyRates).join("; ")));
        const Outcome clean = RunProbe(home, action, QString());
        QVERIFY(!clean.killed);
        QVERIFY2(clean.messages.isEmpty(), qPrintable(clean.messages.join(" / ")));
        const Snapshot after = TakeSnapshot(data);
        QVERIFY2(after != before, "the action changed nothing");
        QVERIFY2(after.contains("history#0") && !before.contains("history#0"),
                 "the action wrote no history line");
        QVERIFY2(BrokenRules(after).isEmpty(), qPrintable(BrokenRules(after).join("; ")));
        QVERIFY(clean.calls > 0);
        QVERIFY2(clean.calls < 500, "the action does not end");

        // Every call of the clean run, and one past its end, which is never
        // reached.
        const QStringList modes{"ENOSPC", "EIO", "+EIO", "KILL"};
        std::vector<Fault> faults;
        for (const QString& mode : modes) {
            for (long n = 1; n <= clean.calls + 1; ++n)
                faults.push_back({mode, n});
        }
        const std::vector<FaultedRun> results = RunAll(action, faults);

        QMap<QString, int> held;    // runs per mode that ended as before or as after
        QMap<QString, int> applied; // of those, the ones that ended as after
        // Runs per call kind and mode, for the table the sweep prints.
        QMap<QString, QMap<QString, int>> byCall;
        for (const FaultedRun& faulted : results) {
            const Outcome& run = faulted.run;
            const QString& mode = faulted.fault.mode;
            const QString where = QStringLiteral("%1 at %2").arg(action, faulted.fault.Text());
            QVERIFY2(run.finished, qPrintable(where + ": the probe hung"));
            QVERIFY2(faulted.recovered,
                     qPrintable(where + ": recovery failed: " + faulted.recoveryProblem));
            QVERIFY2(faulted.outsideKept,
                     qPrintable(where + ": something outside the data folder changed"));
            const Snapshot& recovered = faulted.afterRecovery;

            const QStringList broken = BrokenRules(recovered, emptyRates);
            QVERIFY2(broken.isEmpty(), qPrintable(where + ": " + broken.join("; ")));
            const bool isAfter = recovered == after;
            QVERIFY2(isAfter || recovered == before,
                     qPrintable(where + ": neither before nor after: "
                                + Difference(recovered, after)));
            ++held[mode];
            applied[mode] += isAfter ? 1 : 0;
            ++byCall[run.faultedCall.isEmpty() ? QStringLiteral("(none)") : run.faultedCall][mode];
            if (run.killed)
                continue;
            if (run.calls < faulted.fault.at) {
                // The fault was never reached: the action ran to its end.
                QCOMPARE(faulted.fault.at, clean.calls + 1);
                QVERIFY(isAfter);
            }
            QVERIFY2(run.messages.size() <= 1, qPrintable(where + ": " + run.messages.join(" / ")));
            QVERIFY2(run.messages.isEmpty() == isAfter,
                     qPrintable(where + (isAfter ? ": applied, yet a message: "
                                                 : ": not applied, and no message")
                                + run.messages.join("")));
            // Done, or undone at once; only an undo that itself kept
            // failing leaves the rest to the next start, and says so. What
            // the next start removes besides are hidden temporaries, and the
            // journal of an action that stands when its removal failed (its
            // commit record on disk, nothing is put back).
            Snapshot stopped = WithoutTemporaries(faulted.stopped);
            if (isAfter)
                stopped.remove(QStringLiteral(".journal"));
            if (isAfter || !run.messages.first().contains("restart"))
                QVERIFY2(stopped == recovered,
                         qPrintable(where + ": only the next start finished: "
                                    + Difference(stopped, recovered)));
            const QString mismatch = ShownMismatch(action, run, recovered);
            QVERIFY2(mismatch.isEmpty(), qPrintable(where + ": " + mismatch));
        }
        QStringList table;
        for (const QString& mode : modes)
            table << QStringLiteral("%1 %2 held (%3 applied)")
                         .arg(mode)
                         .arg(held.value(mode))
                         .arg(applied.value(mode));
        qInfo("%s: %ld calls, %zu faulted runs: %s", qPrintable(action), clean.calls,
              results.size(), qPrintable(table.join(", ")));
        for (auto call = byCall.cbegin(); call != byCall.cend(); ++call) {
            QStringList row;
            for (const QString& mode : modes)
                row << QStringLiteral("%1 %2").arg(mode).arg(call.value().value(mode));
            qInfo("%s at %s: %s held", qPrintable(action), qPrintable(call.key()),
                  qPrintable(row.join(", ")));
        }
    }
};

FENDREL_TEST(FaultSweepTest)
#include "fault_sweep_test.moc"
