// `check --repair` and `restore` on a data set whose folders are links. The
// clients folder may be a link (kept on another disk): they act in the
// folder it leads to. A folder below it that is a link (the archive, the
// recalculation's hidden folder) is never followed: what it leads to is left
// byte for byte as it was.

#include "cli/cli_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace {

// Where the clients folder and the folders linked from within it stand:
// beside the data folder.
QString Beside(const CliSession& session, const QString& name)
{
    return session.work.path() + QLatin1Char('/') + name + QLatin1Char('/');
}

} // namespace

class LinkedFoldersTest : public QObject {
    Q_OBJECT

private slots:
    void repairAndRestoreStayInTheDataSet_data()
    {
        QTest::addColumn<QString>("command"); // "repair" or "restore"
        QTest::addColumn<QString>("linked");  // "Clients", "Clients/.archive" or "Clients/.recalc"
        QTest::addColumn<bool>("acts");       // mends or restores
        QTest::newRow("repair, the clients folder linked") << "repair" << "Clients" << true;
        QTest::newRow("restore, the clients folder linked") << "restore" << "Clients" << true;
        QTest::newRow("repair, the archive linked") << "repair" << "Clients/.archive" << true;
        QTest::newRow("repair, the recalculation's folder linked")
            << "repair" << "Clients/.recalc" << true;
        QTest::newRow("restore, the archive linked") << "restore" << "Clients/.archive" << false;
    }
    void repairAndRestoreStayInTheDataSet()
    {
        QFETCH(QString, command);
        QFETCH(QString, linked);
        QFETCH(bool, acts);
        CliSession session;
        const QString folder = session.work.path() + "/data/";
        WriteCliFixture(folder);
        const QString archived = "Clients/.archive/" + kArchivedEntry + ".dat";
        const QByteArray oldCo = FileBytes(folder + archived);
        // A header that does not agree with its records, for the repair.
        WriteFileBytes(folder + "Clients/Acme.dat",
                   MoneyBytes(100) + FileBytes(folder + "Clients/Acme.dat").mid(8));

        // The folder the link leads to: the clients themselves, or a folder
        // of the user's own holding what the program's hidden files would.
        const QString target = Beside(session, "Elsewhere");
        if (linked == "Clients") {
            QVERIFY(QDir().rename(folder + "Clients", target));
        } else {
            if (linked == "Clients/.archive")
                QVERIFY(QDir(folder + "Clients/.archive").removeRecursively());
            QVERIFY(QDir().mkpath(target));
            WriteFileBytes(target + ".creating.tmp", "mine");
            WriteFileBytes(target + ".replacing.tmp", "mine too");
            WriteFileBytes(target + "1.new", "kept");
            WriteFileBytes(target + kArchivedEntry + ".dat", oldCo);
        }
        QVERIFY(QFile::link(target, folder + linked));
        const auto outsideBefore = SnapshotOf(target);

        const QStringList arguments = command == "repair"
                                          ? QStringList{"--data", folder, "check", "--repair"}
                                          : QStringList{"--data", folder, "restore", kArchivedEntry};
        const CliRun run = RunCli(session, arguments);
        // A link in the recalculation folder's place is a leftover like any
        // other: it goes itself, and nothing it leads to.
        QCOMPARE(QFileInfo(folder + linked).isSymLink(), linked != "Clients/.recalc");
        if (linked != "Clients")
            QCOMPARE(SnapshotOf(target), outsideBefore);
        const QString clients = linked == "Clients" ? target : folder + "Clients/";
        if (command == "repair") {
            QVERIFY2(run.exitCode == 0, qPrintable(run.error + run.output));
            QCOMPARE(FileBytes(clients + "Acme.dat").left(8), MoneyBytes(9500));
        } else if (acts) {
            QVERIFY2(run.exitCode == 0, qPrintable(run.error));
            QCOMPARE(FileBytes(clients + "Old Co.dat"), oldCo);
            QCOMPARE(FileBytes(folder + "Tot.dat"), MoneyBytes(13750));
        } else {
            QVERIFY(run.exitCode != 0);
            QVERIFY2(run.error.contains("There is no archived account"), qPrintable(run.error));
            QVERIFY(!QFileInfo::exists(clients + "Old Co.dat"));
            QCOMPARE(FileBytes(folder + "Tot.dat"), MoneyBytes(10750));
        }
        QVERIFY(!QFileInfo::exists(folder + ".journal"));
        QVERIFY(!QFileInfo::exists(folder + ".journal.damaged"));
    }
};

FENDREL_TEST(LinkedFoldersTest)
#include "linked_folders_test.moc"
