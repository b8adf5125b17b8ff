// One journal, one verdict: what a real start of the program does with a
// planted journal (puts its files back, or sets it aside) is what
// fendrel-cli's readers and `check` say of it beforehand, and the totals
// they show are the ones the start leaves.

#include "data_folder.h"
#include "probe_run.h"

#include "core/journal/journal_format.h"
#include "core/values/history_line.h"
#include "core/values/layouts.h"
#include "core/values/money.h"
#include "support/file_layouts.h"
#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <sys/resource.h>
#include <vector>

namespace {

// A reader has no need of more: a journal it would read whole (1 GiB) does
// not fit.
constexpr rlim_t kReaderMemory = rlim_t(512) << 20;

struct CliRun {
    int exitCode = -1;
    QByteArray output;
    QString error;
};

CliRun RunCli(const QString& home, const QStringList& arguments)
{
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.insert("XDG_DATA_HOME", home);
    environment.insert("XDG_RUNTIME_DIR", home);
    cli.setProcessEnvironment(environment);
    cli.setChildProcessModifier([] {
        const rlimit limit{kReaderMemory, kReaderMemory};
        (void)::setrlimit(RLIMIT_AS, &limit);
    });
    cli.start(QStringLiteral(FENDREL_CLI), arguments);
    CliRun run;
    if (!cli.waitForFinished(30000)) {
        cli.kill();
        cli.waitForFinished();
        return run;
    }
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.output = cli.readAllStandardOutput();
    run.error = QString::fromUtf8(cli.readAllStandardError());
    return run;
}

// A month of the history with one line, as the rows keep it.
QByteArray PlantedMonth()
{
    return kHistoryHeader + "2026-12-01T09:00:00+01:00,post,Acme,Design,60,75.00,95.00,107.50\r\n";
}

const QByteArray kHistory = ".history/2026-12.csv";

} // namespace

class JournalVerdictTest : public QObject {
    Q_OBJECT
private slots:
    void startAndReadersAgree_data()
    {
        using Kind = JournalEntry::Kind;
        QTest::addColumn<std::vector<JournalEntry>>("entries");
        QTest::addColumn<qint64>("sparseTo"); // the journal's length, made sparse; 0: as written
        QTest::addColumn<bool>("trusted");
        const QByteArray history = PlantedMonth();
        const qint64 length = history.size();
        // Trusted, it would show a total of 5.00; the fixture's is 107.50.
        const JournalEntry total = KeptEntry(Kind::Whole, "Tot.dat", EncodeMoney(Money::FromWhole(5)));
        const JournalEntry historyHead = KeptEntry(Kind::Head, kHistory, history.left(8), length);
        const QByteArray line = "2026-12-02T09:00:00+01:00,post,Acme,Design,60,75.00,170.00,5.00\r\n";
        const qint64 huge = std::numeric_limits<qint64>::max() - 4;
        // clang-format off
        QTest::newRow("one an action wrote")
            << std::vector<JournalEntry>{total} << qint64(0) << true;
        QTest::newRow("2 MiB")
            << std::vector<JournalEntry>{total, KeptEntry(Kind::Whole, "Clients/Zed.dat",
                                                      QByteArray((2 << 20) + 8, '\0'))}
            << qint64(0) << false;
        QTest::newRow("a commit record of 20,000 bytes")
            << std::vector<JournalEntry>{historyHead, total,
                                         KeptEntry(Kind::Record, kHistory, QByteArray(19998, 'x') + "\r\n", length)}
            << qint64(0) << false;
        QTest::newRow("1 GiB, sparse")
            << std::vector<JournalEntry>{total} << (qint64(1) << 30) << false;
        QTest::newRow("a length near the largest there is")
            << std::vector<JournalEntry>{KeptEntry(Kind::Head, kHistory, history.left(8), huge), total,
                                         KeptEntry(Kind::Record, kHistory, line, huge)}
            << qint64(0) << false;
        // clang-format on
    }
    void startAndReadersAgree()
    {
        QFETCH(std::vector<JournalEntry>, entries);
        QFETCH(qint64, sparseTo);
        QFETCH(bool, trusted);
        QTemporaryDir home;
        const QString data = home.path() + "/Tarvo Software/Quillet/";
        WriteFixture(data);
        QVERIFY(QDir().mkpath(data + ".history"));
        WriteFileBytes(data + kHistory, PlantedMonth());
        WriteFileBytes(data + ".journal", EncodeJournal(entries));
        if (sparseTo > 0)
            QVERIFY(QFile(data + ".journal").resize(sparseTo));

        // The readers first: they change nothing.
        const CliRun clients = RunCli(home.path(), {"--data", data, "clients"});
        const CliRun check = RunCli(home.path(), {"--data", data, "check", "--format", "csv"});
        QVERIFY2(check.exitCode == 1, qPrintable(check.error));
        const QRegularExpression journalFile("^\"?" + QRegularExpression::escape(data + ".journal")
                                             + "\"?,");
        const QString journalRow =
            QString::fromUtf8(check.output).split("\r\n").filter(journalFile).value(0);
        QVERIFY2(!journalRow.isEmpty(), check.output.constData());
        const bool readerTrusts = journalRow.contains("stopped half way");
        QVERIFY2(readerTrusts || journalRow.contains("cannot be trusted"), qPrintable(journalRow));
        QCOMPARE(readerTrusts, trusted);

        const ProbeRun start = RunProbe(home.path(), "recover");
        QVERIFY(start.finished && !start.killed);
        QVERIFY(!QFileInfo::exists(data + ".journal"));
        const bool setAside = QFileInfo::exists(data + ".journal.damaged");
        QCOMPARE(!setAside, trusted);
        if (setAside) {
            QCOMPARE(start.messages.size(), 1);
            QVERIFY2(start.messages.first().contains(".journal\" cannot be read"),
                     qPrintable(start.messages.first()));
            // Refused by the reader, as a journal that cannot be trusted is.
            QCOMPARE(clients.exitCode, 2);
            QVERIFY2(clients.error.contains(data + ".journal"), qPrintable(clients.error));
        } else {
            QVERIFY2(start.messages.isEmpty(), qPrintable(start.messages.join(" / ")));
            QCOMPARE(clients.exitCode, 0);
            // The total the start leaves is the one the reader showed.
            const QString total =
                FormatMoney(Money::FromUnits(ValueOf(TakeSnapshot(data), "Tot.dat")));
            const QRegularExpression shown("Total outstanding +" + QRegularExpression::escape(total)
                                           + "\n");
            QVERIFY2(QString::fromUtf8(clients.output).contains(shown), clients.output.constData());
        }
    }
};

FENDREL_TEST(JournalVerdictTest)
#include "journal_verdict_test.moc"
