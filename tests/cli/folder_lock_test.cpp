// The data folder held by one writer at a time, in real processes: the
// running billing program keeps fendrel-cli's writing commands out of its
// data folder (found by the window registry, or by its lock alone when the
// registry of another runtime folder finds nothing); a command that writes,
// caught half done, keeps a starting billing program waiting (and, held past
// the wait, sends it away untouched) and another writing command out.

#include "app/message_recorder.h"
#include "cli/cli_fixture.h"
#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QtTest>

#include <functional>

#include <sys/stat.h>

namespace {

// Whether /proc/locks shows `process` holding a flock on `folder` itself.
bool HoldsFolderLock(qint64 process, const QString& folder)
{
    struct stat info {};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"
    const QByteArray inode = ':' + QByteArray::number(qulonglong(info.st_ino));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && fields[1] == "FLOCK" && fields[4].toLongLong() == process
            && fields[5].endsWith(inode))
            return true;
    }
    return false;
}

// Starts the real billing program, offscreen, in `environment`.
void StartBillingProgram(QProcess& program, QProcessEnvironment environment)
{
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(qEnvironmentVariable("FENDREL_PROGRAM_DIR") + QStringLiteral("/fendrel"), {});
}

bool WaitUntil(const std::function<bool()>& condition, int milliseconds = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QTest::qWait(50);
    }
    return true;
}

} // namespace

class FolderLockTest : public QObject {
    Q_OBJECT

private slots:
    void startWaitsForACommandThatWrites_data()
    {
        QTest::addColumn<bool>("released"); // within the start's wait
        QTest::newRow("released within the wait") << true;
        QTest::newRow("held past the wait") << false;
    }

    void startWaitsForACommandThatWrites()
    {
        QFETCH(bool, released);
        CliSession session;
        const QString own = session.DefaultDataFolder();
        WriteCliFixture(own);

        // restore, stopped with its journal written and its files half
        // changed: a start that read them now would put them back under it.
        QProcess command;
        QProcessEnvironment commandEnvironment = session.Environment();
        commandEnvironment.insert(QStringLiteral("FENDREL_TEST_HOLD"), QStringLiteral("1"));
        command.setProcessEnvironment(commandEnvironment);
        command.start(QStringLiteral(CLI_WRITE_PROBE), {own, QStringLiteral("restore")});
        QVERIFY(WaitUntil([&] {
            command.waitForReadyRead(50);
            return command.peek(64).startsWith("holding");
        }));
        const auto halfDone = SnapshotOf(own);
        QVERIFY(QFile::exists(own + ".journal"));

        // Another writer is refused, a reader reads past the half-done action.
        CliRun run = RunCli(session, {"restore", kArchivedEntry, "--as", "Old Co 2"});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.error.contains("another command is writing to it"), qPrintable(run.error));
        run = RunCli(session, {"clients"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.output.endsWith(" 107.50\n"), run.output.constData());

        QProcess program;
        QProcessEnvironment programEnvironment = session.Environment();
        PreloadMessageRecorder(programEnvironment);
        StartBillingProgram(program, programEnvironment);
        QVERIFY(program.waitForStarted());
        QElapsedTimer waited;
        waited.start();

        if (released) {
            // Past the single-copy check (its window registered) and still
            // waiting a second on: no message, no file read or put back.
            const QString titles = session.runtime.path()
                                 + QStringLiteral("/tarvo-windows/%1.titles").arg(program.processId());
            QVERIFY(WaitUntil([&] { return QFile::exists(titles); }));
            QTest::qWait(1000);
            QCOMPARE(program.state(), QProcess::Running);
            QCOMPARE(SnapshotOf(own), halfDone);
            command.write("go\n");
            QVERIFY(command.waitForFinished(20000));
            QCOMPARE(command.exitCode(), 0);
            const auto restored = SnapshotOf(own);
            QVERIFY(restored.contains("Clients/Old Co.dat"));
            QVERIFY(!restored.contains(".journal"));
            // The start goes on from the finished command's files.
            QVERIFY(WaitUntil([&] { return HoldsFolderLock(program.processId(), own); }));
            QCOMPARE(program.state(), QProcess::Running);
            QCOMPARE(SnapshotOf(own), restored);
            program.kill();
            program.waitForFinished();
            QCOMPARE(RecordedMessages(program.readAllStandardOutput()).size(), 0);
            return;
        }

        QVERIFY(program.waitForFinished(30000));
        QVERIFY2(waited.elapsed() >= 4000, "the start did not wait for the command");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        const QByteArray output = program.readAllStandardOutput();
        const QList<RecordedMessage> messages = RecordedMessages(output);
        QVERIFY2(messages.size() == 1, output.constData());
        QCOMPARE(messages[0].title, QStringLiteral(" Tarvo Quillet"));
        QCOMPARE(messages[0].icon, int(QMessageBox::Warning));
        QVERIFY2(messages[0].text.contains(QStringLiteral("The data folder \"%1\" is in use").arg(own)),
                 qPrintable(messages[0].text));
        QCOMPARE(SnapshotOf(own), halfDone);
        // The command, let go, finishes its action.
        command.write("go\n");
        QVERIFY(command.waitForFinished(20000));
        QCOMPARE(command.exitCode(), 0);
        QVERIFY(QFile::exists(own + "Clients/Old Co.dat"));
    }

    // The running billing program holds the total in memory: writing under
    // it is refused, on its own data folder only. From its own runtime
    // folder the window registry finds it too; from another, its lock alone
    // refuses, and goes with it, however it ends.
    void writingRefusedWhileTheProgramRuns_data()
    {
        QTest::addColumn<bool>("sameRuntime");
        QTest::newRow("registry and lock") << true;
        QTest::newRow("the lock alone") << false;
    }

    void writingRefusedWhileTheProgramRuns()
    {
        QFETCH(bool, sameRuntime);
        CliSession session;
        const QString own = session.DefaultDataFolder();
        WriteCliFixture(own);
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        StartBillingProgram(program, session.Environment());
        QVERIFY(program.waitForStarted());
        QVERIFY2(WaitUntil([&] { return HoldsFolderLock(program.processId(), own); }),
                 "the billing program did not take its data folder");
        CliSession elsewhere;
        const CliSession& cli = sameRuntime ? session : elsewhere;
        // From its own session the program's folder is the default one.
        const QStringList data = sameRuntime ? QStringList() : QStringList{"--data", own};

        const auto before = SnapshotOf(own);
        const QString entries = cli.work.path() + QStringLiteral("/entries.csv");
        WriteFileBytes(entries, "date,time,client,staff,minutes\r\n2026-12-01,09:30,Acme,Design,60\r\n");
        for (const QStringList& arguments :
             {QStringList{"restore", kArchivedEntry}, QStringList{"check", "--repair"},
              QStringList{"import", entries}}) {
            const CliRun run = RunCli(cli, data + arguments);
            QCOMPARE(run.exitCode, 2);
            QVERIFY2(run.error.contains("The billing program is running"), qPrintable(run.error));
            QVERIFY2(run.error.contains("Nothing was changed."), qPrintable(run.error));
        }
        QCOMPARE(SnapshotOf(own), before);
        // Reading goes on, and another data folder may be written.
        QCOMPARE(RunCli(cli, data + QStringList{"clients"}).exitCode, 0);
        const QString other = cli.work.path() + QStringLiteral("/other/");
        WriteCliFixture(other);
        QCOMPARE(RunCli(cli, {"--data", other, "restore", kArchivedEntry}).exitCode, 0);

        program.kill();
        QVERIFY(program.waitForFinished());
        QCOMPARE(RunCli(cli, data + QStringList{"restore", kArchivedEntry}).exitCode, 0);
    }

};

FENDREL_TEST(FolderLockTest)
#include "folder_lock_test.moc"
