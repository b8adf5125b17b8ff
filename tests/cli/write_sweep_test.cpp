// The writing commands all or nothing: restore, check --repair and import
// (entries for two clients, one of them twice), each made
// to fail (ENOSPC, EIO) or killed at its Nth data-file call for every N until
// it completes; the billing program's start-up recovery then runs, and the
// files must be exactly as before the command or exactly as after it (as
// before whenever it said "Nothing was changed.", as after when it ended
// with success).

#include "cli/cli_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

namespace {

struct ProbeResult {
    bool finished = false;
    int exitCode = -1;
    long calls = -1;
    QString output;
};

ProbeResult RunProbe(const QString& folder, const QString& command, const QString& fault)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FENDREL_TEST_FAULT"), fault);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(CLI_WRITE_PROBE), {folder, command});
    ProbeResult result;
    result.finished = process.waitForFinished(60000);
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    const qsizetype at = result.output.indexOf(QStringLiteral("calls="));
    if (at >= 0)
        result.calls = result.output.mid(at + 6).section('\n', 0, 0).toLong();
    return result;
}

// A history file with each line's moment left out: runs a second apart
// write the same lines at other times.
QByteArray WithoutMoments(const QByteArray& history)
{
    QList<QByteArray> lines = history.split('\n');
    for (QByteArray& line : lines)
        line = line.mid(line.indexOf(','));
    return lines.join('\n');
}

// Every file by its path within the folder, the history's moments left out.
QMap<QString, QByteArray> Files(const QString& folder)
{
    QMap<QString, QByteArray> files = SnapshotOf(folder);
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (it.key().startsWith(QLatin1String(".history/")))
            it.value() = WithoutMoments(it.value());
    }
    return files;
}

void WriteSweepFixture(const QString& folder, const QString& command)
{
    WriteCliFixture(folder);
    if (command == QLatin1String("repair")) {
        // A wrong header and a wrong Tot.dat, both mended.
        WriteFileBytes(folder + "Clients/Beta.dat", MoneyBytes(500));
        WriteFileBytes(folder + "Tot.dat", MoneyBytes(1));
    }
    if (command == QLatin1String("import"))
        WriteFileBytes(folder.chopped(1) + QStringLiteral(".import.csv"),
                       "date,time,client,staff,minutes\r\n"
                       "2026-12-01,09:30,Acme,Design,90\r\n"
                       "2026-12-01,11:00,Beta,Admin,15\r\n"
                       "2026-12-02,08:00,Acme,Admin,5\r\n");
}

} // namespace

class WriteSweepTest : public QObject {
    Q_OBJECT

private slots:
    void sweep_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("kind");
        for (const char* command : {"restore", "repair", "import"})
            for (const char* kind : {"ENOSPC", "EIO", "KILL"})
                QTest::addRow("%s %s", command, kind) << command << kind;
    }

    void sweep()
    {
        QFETCH(QString, command);
        QFETCH(QString, kind);
        QTemporaryDir work;
        const QString reference = work.path() + QStringLiteral("/reference/");
        WriteSweepFixture(reference, command);
        const auto before = Files(reference);
        const ProbeResult clean = RunProbe(reference, command, QString());
        QCOMPARE(clean.exitCode, 0);
        const auto after = Files(reference);
        QVERIFY(after != before);

        for (long at = 1;; ++at) {
            QVERIFY2(at < 1000, "the command never completed");
            const QString folder = work.path() + QStringLiteral("/run%1/").arg(at);
            WriteSweepFixture(folder, command);
            const ProbeResult run = RunProbe(folder, command, QStringLiteral("%1:%2").arg(at).arg(kind));
            QVERIFY2(run.finished, "the command hung");
            QCOMPARE(RunProbe(folder, QStringLiteral("recover"), QString()).exitCode, 0);
            const auto now = Files(folder);
            const QString where = QStringLiteral("fault at call %1: %2").arg(at).arg(run.output);
            if (run.exitCode == 0)
                QVERIFY2(now == after, qPrintable(where));
            else if (run.output.contains(QStringLiteral("Nothing was changed.")))
                QVERIFY2(now == before, qPrintable(where));
            else
                QVERIFY2(now == before || now == after, qPrintable(where));
            QDir(folder).removeRecursively();
            if (run.exitCode == 0 && run.calls >= 0 && run.calls < at)
                break; // it completed before the fault was reached
        }
    }
};

FENDREL_TEST(WriteSweepTest)
#include "write_sweep_test.moc"
