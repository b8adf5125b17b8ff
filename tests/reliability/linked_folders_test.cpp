// A data set whose clients folder is a link to a folder on another disk: the
// actions write through it, and a start after a kill puts every file back
// through it, all or nothing as in a data folder without links.

#include "data_folder.h"
#include "probe_run.h"

#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The fixture for `action`, its clients folder moved beside the data folder
// ("Accounts") and linked back by a relative link.
void WriteLinkedFixture(const QString& action, const QString& dataFolder)
{
    QDir(dataFolder).removeRecursively();
    QDir(dataFolder + "../Accounts").removeRecursively();
    if (action == "recalc")
        WriteRecalculationFixture(dataFolder);
    else
        WriteFixture(dataFolder);
    QDir().rename(dataFolder + "Clients", dataFolder + "../Accounts");
    QFile::link("../Accounts", dataFolder + "Clients");
}

struct KilledRun {
    long at = 0;
    bool killed = false;
    QStringList recoveryMessages;
    bool recovered = false;
    Snapshot files;
};

KilledRun KillAndStart(const QString& action, long at)
{
    KilledRun result;
    result.at = at;
    QTemporaryDir dir;
    const QString data = dir.path() + "/Tarvo Software/Quillet/";
    WriteLinkedFixture(action, data);
    result.killed = RunProbe(dir.path(), action, QStringLiteral("%1:KILL").arg(at)).killed;
    const ProbeRun start = RunProbe(dir.path(), "recover");
    result.recovered = start.finished && !start.killed && start.exitCode == 0;
    result.recoveryMessages = start.messages;
    result.files = TakeSnapshot(data, {}, true);
    return result;
}

} // namespace

class LinkedFoldersTest : public QObject {
    Q_OBJECT
private slots:
    void killedThroughALinkedClientsFolder_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("post") << "post";
        QTest::newRow("reset") << "reset";
        QTest::newRow("recalc") << "recalc";
    }
    void killedThroughALinkedClientsFolder()
    {
        QFETCH(QString, action);
        QTemporaryDir dir;
        const QString data = dir.path() + "/Tarvo Software/Quillet/";
        WriteLinkedFixture(action, data);
        QVERIFY(QFileInfo(data + "Clients").isSymLink());
        const Snapshot before = TakeSnapshot(data, {}, true);
        QVERIFY(before.contains("Clients/Acme.dat"));
        const ProbeRun clean = RunProbe(dir.path(), action);
        QVERIFY2(clean.messages.isEmpty(), qPrintable(clean.messages.join(" / ")));
        const Snapshot after = TakeSnapshot(data, {}, true);
        QVERIFY(after != before);
        QVERIFY(clean.calls > 0 && clean.calls < 500);

        std::vector<KilledRun> runs(static_cast<size_t>(clean.calls));
        std::atomic<size_t> next{0};
        std::vector<std::thread> workers;
        for (int j = 0; j < 3; ++j) {
            workers.emplace_back([&] {
                for (size_t i = next++; i < runs.size(); i = next++)
                    runs[i] = KillAndStart(action, static_cast<long>(i) + 1);
            });
        }
        for (std::thread& worker : workers)
            worker.join();

        for (const KilledRun& run : runs) {
            const QString where = QStringLiteral("%1 killed at call %2").arg(action).arg(run.at);
            QVERIFY2(run.killed, qPrintable(where + ": not killed"));
            QVERIFY2(run.recovered && run.recoveryMessages.isEmpty(),
                     qPrintable(where + ": " + run.recoveryMessages.join(" / ")));
            QVERIFY2(!run.files.contains(".journal") && !run.files.contains(".journal.damaged"),
                     qPrintable(where + ": the journal is left"));
            QVERIFY2(run.files == before || run.files == after,
                     qPrintable(where + ": neither before nor after: "
                                + Difference(before, run.files)));
        }
    }
};

FENDREL_TEST(LinkedFoldersTest)
#include "linked_folders_test.moc"
