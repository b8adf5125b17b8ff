// A data set whose clients folder is a link to a folder on another disk: the
// actions write through it, and a start after a kill puts every file back
// through it, all or nothing as in a data folder without links. A folder
// swapped for a link while an action runs is not followed: the action keeps
// to the folders it opened.

#include "data_folder.h"
#include "probe_run.h"

#include "core/actions/account_actions.h"
#include "core/actions/posting.h"
#include "core/actions/recalculation.h"
#include "core/disk/data_file_error.h"
#include "core/disk/file_calls.h"
#include "core/values/data_path.h"
#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <functional>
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

// Every file beneath `folder` (links not followed), by path, with its content.
QMap<QString, QByteArray> FilesIn(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        files.insert(QDir(folder).relativeFilePath(path),
                     file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable"));
    }
    return files;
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

    // Someone swaps a folder of the data set for a link to a folder of their
    // own while an action runs, just before the call named: the action goes
    // on in the folder it opened (the one swapped away, still within the
    // data set), and nothing is written where the link leads.
    void folderSwappedForALinkIsNotFollowed_data()
    {
        using Action = std::function<void(const DataFolders&)>;
        QTest::addColumn<QString>("folder"); // within the data folder
        QTest::addColumn<QString>("call");   // swapped before the first such call
        QTest::addColumn<Action>("action");
        const QDateTime moment(QDate(2024, 5, 6), QTime(7, 8, 9));
        const Money acme = Money::FromWhole(95), total = Money::FromUnits(1075000);
        const Action post = [=](const DataFolders& folders) {
            const PostingRequest request{folders, "Acme", "Design", Money::FromWhole(75), 90,
                                         acme, total};
            QCOMPARE(PostCharge(request, moment).refusal.kind(), RefusalKind::None);
        };
        // Once the journal is written, at its flush: the account, Tot.dat
        // and the history line are written after it.
        QTest::newRow("post, the clients folder") << "Clients" << "fdatasync" << post;
        QTest::newRow("post, the history folder") << ".history" << "fdatasync" << post;
        QTest::newRow("reset, the archive") << "Clients/.archive" << "link"
            << Action([=](const DataFolders& folders) {
                   ResetClient(folders, "Acme", acme, total, moment);
               });
        QTest::newRow("recalculate, its own folder") << "Clients/.recalc" << "link"
            << Action([=](const DataFolders& folders) {
                   RecalculateBills(folders, {"Acme.dat", "Beta.dat", "Gamma.dat"}, "Acme",
                                    moment);
               });
    }
    void folderSwappedForALinkIsNotFollowed()
    {
        QFETCH(QString, folder);
        QFETCH(QString, call);
        QFETCH(std::function<void(const DataFolders&)>, action);
        QTemporaryDir dir;
        const QString data = dir.path() + "/data/";
        QTemporaryDir elsewhere;
        if (folder == "Clients/.recalc")
            WriteRecalculationFixture(data);
        else
            WriteFixture(data);
        QVERIFY(QDir().mkpath(data + ".history"));
        QVERIFY(QDir().mkpath(data + "Clients/.archive"));
        // What the user keeps where the link leads: the same names the action
        // writes.
        for (const char* name : {"Acme.dat", "Tot.dat", "2024-05.csv", "0.new", "mine"})
            WriteFileBytes(elsewhere.filePath(name), "the user's own");
        const QMap<QString, QByteArray> outsideBefore = FilesIn(elsewhere.path());

        bool swapped = false;
        SetFileCallHook([&](const char* name) {
            if (!swapped && name == call) {
                swapped = true;
                QDir().rename(data + folder, data + folder + ".moved");
                QFile::link(elsewhere.path(), data + folder);
            }
            return 0;
        });
        QString failure;
        try {
            action(DataFoldersIn(data));
        } catch (const DataFileError& error) {
            failure = error.UserMessage();
        }
        SetFileCallHook({});
        QVERIFY(swapped);
        QCOMPARE(FilesIn(elsewhere.path()), outsideBefore);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(!QFile::exists(data + ".journal"));
    }
};

FENDREL_TEST(LinkedFoldersTest)
#include "linked_folders_test.moc"
