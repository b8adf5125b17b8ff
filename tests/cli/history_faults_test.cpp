// `history` and `charges` on a history that is not as the program writes
// it: an amount beyond the range of an amount is a line that cannot be read
// (never a wrapped number), in every format; something else in the place of
// the history's folder or of a month's file is refused by `history`, naming
// it, and leaves `charges` without the moments it cannot vouch for.

#include "cli/cli_fixture.h"
#include "support/test_registry.h"

#include <QtTest>

namespace {

QString Folder(const CliSession& session)
{
    return session.work.path() + QStringLiteral("/data/");
}

const QStringList kFormats{"text", "csv", "json"};

} // namespace

Q_DECLARE_METATYPE(Stand)

class HistoryFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void amountBeyondTheRangeIsADamagedLine_data()
    {
        QTest::addColumn<QByteArray>("line");
        const QByteArray post = "2026-12-04T09:00:00+01:00,post,Acme,Design,60,";
        QTest::newRow("amount") << post + "999999999999999.99,95.00,107.50\r\n";
        QTest::newRow("amount below the range") << post + "-999999999999999.99,95.00,107.50\r\n";
        QTest::newRow("amount one cent beyond") << post + "922337203685477.59,95.00,107.50\r\n";
        QTest::newRow("charges") << post + "75.00,999999999999999.99,107.50\r\n";
        QTest::newRow("total") << post + "75.00,95.00,999999999999999.99\r\n";
    }

    void amountBeyondTheRangeIsADamagedLine()
    {
        QFETCH(QByteArray, line);
        CliSession session;
        const QString folder = Folder(session);
        WriteCliFixture(folder);
        QMap<QString, QByteArray> sound;
        for (const QString& format : kFormats)
            sound[format] = RunCli(session, {"--data", folder, "history", "--format", format}).output;
        WriteFileBytes(folder + ".history/2026-12.csv",
                   FileBytes(folder + ".history/2026-12.csv") + line);

        for (const QString& format : kFormats) {
            const CliRun run = RunCli(session, {"--data", folder, "history", "--format", format});
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(run.output, sound[format]);
            QVERIFY2(run.error.contains("1 line(s) of the history could not be read"), qPrintable(run.error));
        }
    }

    void unusableHistory_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<Stand>("stand");
        QTest::newRow("pipe for a month") << ".history/2026-12.csv" << Stand::Pipe;
        QTest::newRow("link for a month") << ".history/2026-12.csv" << Stand::Link;
        QTest::newRow("folder for a month") << ".history/2026-12.csv" << Stand::Folder;
        QTest::newRow("file for the folder") << ".history" << Stand::File;
        QTest::newRow("pipe for the folder") << ".history" << Stand::Pipe;
        QTest::newRow("link for the folder") << ".history" << Stand::Link;
    }

    void unusableHistory()
    {
        QFETCH(QString, relative);
        QFETCH(Stand, stand);
        CliSession session;
        const QString folder = Folder(session);
        WriteCliFixture(folder);
        PutInPlace(folder, relative, stand);

        CliRun run = RunCli(session, {"--data", folder, "history"});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.output.isEmpty());
        QVERIFY2(run.error.contains('"' + folder + relative + '"'), qPrintable(run.error));

        // Acme's charges are all posted in December: none is dated.
        run = RunCli(session, {"--data", folder, "charges", "Acme", "--format", "csv"});
        QCOMPARE(run.exitCode, 0);
        bool ok = false;
        const std::vector<QStringList> rows = ParseCsv(run.output, &ok);
        QVERIFY2(ok && rows.size() == 3, run.output.constData());
        QCOMPARE((QStringList{rows[1].front(), rows[2].front()}), (QStringList{"", ""}));
    }
};

FENDREL_TEST(HistoryFaultsTest)
#include "history_faults_test.moc"
