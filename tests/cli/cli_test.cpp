// fendrel-cli as a user runs it: each reading command in each format (CSV
// read back by a CSV reader, JSON by a JSON reader), its command line and
// exit codes, reading past an action stopped half way without changing a byte,
// restore and its refusals. Writing beside the billing program:
// folder_lock_test.cpp.

#include "cli/cli_fixture.h"
#include "core/disk/open_data_set.h"
#include "core/journal/journal_format.h"
#include "core/values/layouts.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace {

using Rows = std::vector<QStringList>;

// The data folder named `name` under the session's work directory, ending in '/' so relative paths
// append directly; it is not created here.
QString Folder(const CliSession& session, const QString& name)
{
    return session.work.path() + QLatin1Char('/') + name + QLatin1Char('/');
}

// A recalculation stopped half way: Acme's old file stands under its second
// name in the run's folder, a new one in its place, Tot.dat new.
void StopRecalculationHalfWay(const QString& folder)
{
    // Acme's old file is copied into the run's folder as 1.old before anything changes.
    QVERIFY(QDir().mkpath(folder + "Clients/.recalc"));
    QVERIFY(QFile::copy(folder + "Clients/Acme.dat", folder + "Clients/.recalc/1.old"));
    OpenDataSet tree(folder);
    // A Linked entry ties Acme.dat to that copy and a Whole entry keeps Tot.dat's bytes, so the
    // journal can put both back.
    WriteJournalFile(tree, {JournalEntry{JournalEntry::Kind::Linked, "Clients/Acme.dat",
                                           "Clients/.recalc/1.old", 0},
                              JournalEntry{JournalEntry::Kind::Whole, "Tot.dat",
                                           FileBytes(folder + "Tot.dat"), 0}});
    // Acme's new file: header 100.00 = 80.00 + 20.00, its Design charge now priced at 80.00.
    WriteFileBytes(folder + "Clients/Acme.dat", MoneyBytes(10000) + ChargeRecordBytes("Design", 60, 8000)
                                                + ChargeRecordBytes("Admin", 20, 2000));
    // Tot.dat 112.50 = 107.50 + 5.00, the change in Acme's charges; readers must still show 95.00
    // and 107.50.
    WriteFileBytes(folder + "Tot.dat", MoneyBytes(11250));
}

} // namespace

// Registers Rows as a metatype so QTest can hold it in a data column.
Q_DECLARE_METATYPE(Rows)

class CliTest : public QObject {
    Q_OBJECT

private slots:
    // Each row is one reading command: the JSON key holding its rows, the column keys, the rows as
    // CSV would show them, and, where the command prints one, the key and value of a total after
    // them.
    void readingCommands_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("rowsKey");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("totalKey"); // "" for none
        QTest::addColumn<QString>("total");

        // A name with a comma and letters beyond ASCII, which CSV must quote and which must be
        // matched whole as an argument.
        const QString mueller = QStringLiteral("Müller, Söhne");
        QTest::newRow("clients") << QStringList{"clients"} << "clients"
                                 << QStringList{"client", "charges"}
                                 << Rows{{"Acme", "95.00"}, {"Beta", "0.00"}, {mueller, "12.50"}}
                                 << "total_outstanding" << "107.50";
        QTest::newRow("rates") << QStringList{"rates"} << "rates" << QStringList{"staff", "rate"}
                               << Rows{{"Admin", "60.00"}, {"Design", "75.00"}} << "" << "";
        // Acme's two charges, each dated by the history line that posted it.
        QTest::newRow("charges") << QStringList{"charges", "Acme"} << "charges"
                                 << QStringList{"posted", "staff", "time", "amount"}
                                 << Rows{{"2026-12-01T00:10:00+01:00", "Design", "1:00", "75.00"},
                                         {"2026-12-03T16:45:00+01:00", "Admin", "0:20", "20.00"}}
                                 << "charges_to_date" << "95.00";
        // Posted before the history began: no time.
        QTest::newRow("charges of a name that needs quoting")
            << QStringList{"charges", mueller} << "charges"
            << QStringList{"posted", "staff", "time", "amount"}
            << Rows{{"", "Admin", "0:12", "12.50"}} << "charges_to_date" << "12.50";
        // history rows carry a ninth column, worked, empty for every fixture line.
        const QStringList historyKeys{"time", "action", "client", "staff",
                                      "minutes", "amount", "charges", "total", "worked"};
        const QStringList deleteOldCo{"2026-11-02T09:15:00+01:00", "delete-client", "Old Co", "", "", "30.00", "", "12.50", ""};
        const QStringList recalculateMueller{"2026-11-20T08:00:00+01:00", "recalculate", mueller, "", "", "0.00", "12.50", "12.50", ""};
        const QStringList addAcme{"2026-11-30T23:30:00+01:00", "add-client", "Acme", "", "", "", "0.00", "12.50", ""};
        const QStringList postDesign{"2026-12-01T00:10:00+01:00", "post", "Acme", "Design", "60", "75.00", "75.00", "87.50", ""};
        const QStringList postAdmin{"2026-12-03T16:45:00+01:00", "post", "Acme", "Admin", "20", "20.00", "95.00", "107.50", ""};
        // Beta's line is 15:30 at +00:00, which is 16:30 at +01:00, a quarter hour before Admin's
        // posting at 16:45.
        const QStringList addBeta{"2026-12-03T15:30:00+00:00", "add-client", "Beta", "", "", "", "0.00", "107.50", ""};
        // Every month, in time order: Beta's line, written last by a clock
        // an hour behind, stands before the charge it followed.
        QTest::newRow("history") << QStringList{"history"} << "history" << historyKeys
                                 << Rows{deleteOldCo, recalculateMueller, addAcme, postDesign, addBeta, postAdmin}
                                 << "" << "";
        // A client's history holds only its own lines.
        QTest::newRow("history of one client")
            << QStringList{"history", "Acme"} << "history" << historyKeys
            << Rows{addAcme, postDesign, postAdmin} << "" << "";
        QTest::newRow("history of a name that needs quoting")
            << QStringList{"history", mueller} << "history" << historyKeys
            << Rows{recalculateMueller} << "" << "";
        // Each line's own local date: 00:10 at +01:00 is the 1st, though
        // it was still the 30th in UTC; --until takes its whole day.
        QTest::newRow("history since a date")
            << QStringList{"history", "--since", "2026-12-01"} << "history" << historyKeys
            << Rows{postDesign, addBeta, postAdmin} << "" << "";
        QTest::newRow("history until a date")
            << QStringList{"history", "--until", "2026-11-30"} << "history" << historyKeys
            << Rows{deleteOldCo, recalculateMueller, addAcme} << "" << "";
        // Both bounds together leave only Admin's posting.
        QTest::newRow("history of a client between dates")
            << QStringList{"history", "Acme", "--since", "2026-12-02", "--until", "2026-12-03"}
            << "history" << historyKeys << Rows{postAdmin} << "" << "";
        // No line after the --since date: an empty row list, while the heading is still printed.
        QTest::newRow("history of no line") << QStringList{"history", "Acme", "--since", "2030-01-01"}
                                            << "history" << historyKeys << Rows{} << "" << "";
        QTest::newRow("archive") << QStringList{"archive"} << "archive"
                                 << QStringList{"entry", "client", "archived", "charges"}
                                 << Rows{{kArchivedEntry, "Old Co", "2026-11-02 09:15:00", "30.00"}}
                                 << "" << "";
        // Acme has no archived account, so the list is empty.
        QTest::newRow("archive of one client") << QStringList{"archive", "Acme"} << "archive"
                                               << QStringList{"entry", "client", "archived", "charges"}
                                               << Rows{} << "" << "";
    }

    // Runs one command in text, CSV and JSON against the fixture and checks each format's rows and
    // total, then that no byte of the folder changed.
    void readingCommands()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, rowsKey);
        QFETCH(QStringList, keys);
        QFETCH(Rows, rows);
        QFETCH(QString, totalKey);
        QFETCH(QString, total);
        CliSession session;
        const QString folder = Folder(session, "data");
        WriteCliFixture(folder);
        const auto before = SnapshotOf(folder);

        // Text: a heading, then one line a row, the total last.
        CliRun run = RunCli(session, QStringList{"--data", folder} + arguments);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        QStringList lines = QString::fromUtf8(run.output).split('\n', Qt::SkipEmptyParts);
        // One heading line, one line per row, and a total line when the row has a total.
        QCOMPARE(lines.size(), qsizetype(rows.size()) + 1 + (totalKey.isEmpty() ? 0 : 1));
        for (size_t row = 0; row < rows.size(); ++row)
            QCOMPARE(lines.at(qsizetype(row) + 1).simplified(), rows[row].join(' ').simplified());
        if (!totalKey.isEmpty())
            QVERIFY2(lines.last().endsWith(' ' + total), qPrintable(lines.last()));

        // CSV: the keys and the rows alone, so that a column's sum counts
        // each amount once.
        run = RunCli(session, QStringList{"--data", folder, "--format", "csv"} + arguments);
        QCOMPARE(run.exitCode, 0);
        bool ok = false;
        // Read strictly: ok is false on any break of CR LF records or quoting.
        const Rows records = ParseCsv(run.output, &ok);
        QVERIFY2(ok, run.output.constData());
        // The first record is the keys and the rest are the rows exactly, so a total never appears
        // as a row.
        QCOMPARE(records.front(), keys);
        QCOMPARE(Rows(records.begin() + 1, records.end()), rows);

        // JSON: the rows by key, amounts as numbers with their two places
        // (minutes whole), an empty cell as null, name or number.
        run = RunCli(session, QStringList{"--data", folder, "--format", "json"} + arguments);
        QCOMPARE(run.exitCode, 0);
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(run.output, &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, run.output.constData());
        const QJsonArray array = object.value(rowsKey).toArray();
        QCOMPARE(array.size(), qsizetype(rows.size()));
        for (size_t row = 0; row < rows.size(); ++row) {
            const QJsonObject item = array.at(qsizetype(row)).toObject();
            QCOMPARE(item.keys().size(), keys.size());
            for (qsizetype column = 0; column < keys.size(); ++column) {
                const QJsonValue value = item.value(keys.at(column));
                const QString& want = rows[row].at(column);
                QVERIFY(!value.isUndefined());
                QCOMPARE(value.isNull(), want.isEmpty());
                // Numbers are compared in the form the row gives: two places where the expected
                // value has a point (75.00), none otherwise (60 minutes).
                QCOMPARE(value.isDouble()
                             ? QString::number(value.toDouble(), 'f', want.contains('.') ? 2 : 0)
                             : value.toString(),
                         want);
            }
        }
        if (!totalKey.isEmpty()) {
            QCOMPARE(QString::number(object.value(totalKey).toDouble(), 'f', 2), total);
            QVERIFY(run.output.contains(QStringLiteral("\"%1\":%2").arg(totalKey, total).toUtf8()));
        }
        // No reading command changes a byte.
        QCOMPARE(SnapshotOf(folder), before);
    }

    // Which of Acme's two charges (Design 1:00, then Admin 0:20) the
    // history can date, as December's lines stand.
    // history prints each field as the program writes its value, whatever
    // form the line gives it in (a hand-edited file), in every format; a
    // line already in that form is its own CSV row.
    void historyFieldForms_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("text"); // blanks squeezed

        const QByteArray time = "2026-12-02T10:00:00+01:00";
        const QByteArray jsonTime = "{\"time\":\"2026-12-02T10:00:00+01:00\",\"action\":\"post\",";
        // Leading zeros, a negative zero and a needlessly quoted name all come out in the
        // program's own form: 7, 75.00, 0.00, Acme.
        QTest::newRow("numbers and a name in another form")
            << time + ",post,\"Acme\",Design,007,075.00,-0.00,12.50\r\n"
            << time + ",post,Acme,Design,7,75.00,0.00,12.50,\r\n"
            << jsonTime + "\"client\":\"Acme\",\"staff\":\"Design\",\"minutes\":7,\"amount\":75.00,\"charges\":0.00,\"total\":12.50,\"worked\":null}"
            << time + " post Acme Design 7 75.00 0.00 12.50";
        // Doubled quotes stay doubled in CSV, become \" in JSON and appear bare in text; empty
        // fields are null in JSON and vanish from the squeezed text.
        QTest::newRow("a name with quotes") << time + ",post,\"Say \"\"hi\"\"\",,,,,12.50\r\n"
            << time + ",post,\"Say \"\"hi\"\"\",,,,,12.50,\r\n"
            << jsonTime + "\"client\":\"Say \\\"hi\\\"\",\"staff\":null,\"minutes\":null,\"amount\":null,\"charges\":null,\"total\":12.50,\"worked\":null}"
            << time + " post Say \"hi\" 12.50";
        // The mark before "Bom" is dropped, and the byte that is not UTF-8 is replaced the same
        // way in all three formats.
        QTest::newRow("a byte order mark, a byte that is not UTF-8")
            << time + ",post,\xef\xbb\xbf" "Bom,St\xff,1,0.10,0.10,12.50\r\n"
            << time + ",post,Bom,St\xef\xbf\xbd,1,0.10,0.10,12.50,\r\n"
            << jsonTime + "\"client\":\"Bom\",\"staff\":\"St\xef\xbf\xbd\",\"minutes\":1,\"amount\":0.10,\"charges\":0.10,\"total\":12.50,\"worked\":null}"
            << time + " post Bom St\xef\xbf\xbd 1 0.10 0.10 12.50";
        QTest::newRow("a tab, a backslash, a line break")
            << time + ",post,a\tb\\c,\"x\r\ny\",1,0.10,0.10,12.50\r\n"
            << time + ",post,a\tb\\c,\"x\r\ny\",1,0.10,0.10,12.50,\r\n"
            << jsonTime + "\"client\":\"a\\u0009b\\\\c\",\"staff\":\"x\\u000d\\u000ay\",\"minutes\":1,\"amount\":0.10,\"charges\":0.10,\"total\":12.50,\"worked\":null}"
            << time + " post a b\\c x y 1 0.10 0.10 12.50";
        // An imported charge: its ninth field, the time worked, in its own column.
        QTest::newRow("the time worked")
            << time + ",post,Acme,Design,60,75.00,75.00,12.50,2026-11-30T09:00:00+01:00\r\n"
            << time + ",post,Acme,Design,60,75.00,75.00,12.50,2026-11-30T09:00:00+01:00\r\n"
            << jsonTime + "\"client\":\"Acme\",\"staff\":\"Design\",\"minutes\":60,\"amount\":75.00,\"charges\":75.00,\"total\":12.50,\"worked\":\"2026-11-30T09:00:00+01:00\"}"
            << time + " post Acme Design 60 75.00 75.00 12.50 2026-11-30T09:00:00+01:00";
    }

    void historyFieldForms()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, csv);
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, text);
        CliSession session;
        const QString folder = Folder(session, "data");
        WriteCliFixture(folder);
        // December's file is reduced to the header and the row's line, so the --since bound
        // selects that line alone.
        WriteFileBytes(folder + ".history/2026-12.csv", kHistoryHeaderLine + line);
        const QStringList since{"--data", folder, "history", "--since", "2026-12-01", "--format"};

        CliRun run = RunCli(session, since + QStringList{"csv"});
        QCOMPARE(run.exitCode, 0);
        // The CSV heading is the file's own heading with ",worked" put before its CR LF.
        QCOMPARE(run.output, kHistoryHeaderLine.chopped(2) + ",worked\r\n" + csv);
        run = RunCli(session, since + QStringList{"json"});
        // The JSON is compared byte for byte: one item on its own line between the array's
        // brackets.
        QCOMPARE(run.output, "{\"history\":[\n" + json + "]}\n");
        run = RunCli(session, since + QStringList{"text"});
        const QList<QByteArray> lines = run.output.split('\n');
        QCOMPARE(lines.size(), 3); // the titles, the line, nothing after the last break
        QCOMPARE(lines[1].simplified(), text);
    }

    void postedTimes_data()
    {
        QTest::addColumn<QByteArray>("december");
        QTest::addColumn<QStringList>("posted");
        QTest::addColumn<int>("damaged");
        const QByteArray design = "2026-12-01T00:10:00+01:00,post,Acme,Design,60,75.00,75.00,87.50\r\n";
        const QByteArray admin = "2026-12-03T16:45:00+01:00,post,Acme,Admin,20,20.00,95.00,107.50\r\n";
        const QString designTime = "2026-12-01T00:10:00+01:00";
        const QString adminTime = "2026-12-03T16:45:00+01:00";
        // A recalculation between the two postings does not stop both charges being dated, nor
        // does another client's posting in the next row.
        QTest::newRow("a recalculation between") << design + "2026-12-02T08:00:00+01:00,recalculate,Acme,,,0.00,75.00,87.50\r\n" + admin
                                                 << QStringList{designTime, adminTime} << 0;
        QTest::newRow("another client's posting between")
            << design + "2026-12-02T08:00:00+01:00,post,Beta,Admin,20,20.00,20.00,107.50\r\n" + admin
            << QStringList{designTime, adminTime} << 0;
        // It may have been Acme's: only what follows it is dated.
        QTest::newRow("a damaged line between") << design + "2026-12-02T08:00:00+01:00,po\r\n" + admin
                                                << QStringList{"", adminTime} << 1;
        // After Acme is deleted and added again, the Design posting belongs to the earlier
        // account, so only Admin's charge is dated.
        QTest::newRow("the account added again between")
            << design + "2026-12-02T08:00:00+01:00,delete-client,Acme,,,75.00,,12.50\r\n"
                      + "2026-12-02T08:01:00+01:00,add-client,Acme,,,,0.00,12.50\r\n" + admin
            << QStringList{"", adminTime} << 0;
        // The last posting's 25 minutes do not match the last record's 20, so no charge can be
        // dated.
        QTest::newRow("the last posting is not the last record")
            << design + QByteArray(admin).replace("Admin,20", "Admin,25") << QStringList{"", ""} << 0;
        // Three postings against two records: neither charge is dated.
        QTest::newRow("more postings than records") << design + design + admin << QStringList{"", ""} << 0;
        QTest::newRow("no postings") << QByteArray() << QStringList{"", ""} << 0;
    }

    void postedTimes()
    {
        QFETCH(QByteArray, december);
        QFETCH(QStringList, posted);
        QFETCH(int, damaged);
        CliSession session;
        const QString folder = Folder(session, "data");
        WriteCliFixture(folder);
        WriteFileBytes(folder + ".history/2026-12.csv", kHistoryHeaderLine + december);

        // Acme's charges as CSV, whose first field in each record is the posted time or empty.
        CliRun run = RunCli(session, {"--data", folder, "charges", "Acme", "--format", "csv"});
        QCOMPARE(run.exitCode, 0);
        bool ok = false;
        const Rows rows = ParseCsv(run.output, &ok);
        QVERIFY(ok);
        // The heading and Acme's two records.
        QCOMPARE(rows.size(), size_t(3));
        QCOMPARE((QStringList{rows[1].front(), rows[2].front()}), posted);

        // history leaves a damaged line out, says so, and shows the rest.
        run = RunCli(session, {"--data", folder, "history", "--format", "csv"});
        QCOMPARE(run.exitCode, 0);
        // The heading, November's three lines, and December's lines less the damaged one, which
        // history leaves out; for the re-added account that is 1 + 3 + 4 = 8.
        QCOMPARE(ParseCsv(run.output, &ok).size(),
                 size_t(1 + 3 + december.count("\r\n") - damaged));
        // Only a damaged line puts a warning on standard error, and the exit code stays 0.
        QCOMPARE(run.error.isEmpty(), damaged == 0);
        if (damaged)
            QVERIFY2(run.error.contains("1 line(s) of the history could not be read"), qPrintable(run.error));
    }

    // Each row runs without --data against the program's own folder and gives the exit code and a
    // piece expected on standard output or standard error; usage errors and unknown names exit 2.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output"); // a piece of standard output
        QTest::addColumn<QString>("error");  // a piece of standard error

        QTest::newRow("help") << QStringList{"--help"} << 0 << "charges CLIENT" << "";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "fendrel-cli 2.01" << "";
        QTest::newRow("no command") << QStringList{} << 2 << "" << "No command given.";
        QTest::newRow("unknown command") << QStringList{"invoice"} << 2 << "" << "Unknown command \"invoice\"";
        QTest::newRow("missing client") << QStringList{"charges"} << 2 << "" << "Wrong number of arguments";
        QTest::newRow("one too many") << QStringList{"clients", "x"} << 2 << "" << "Wrong number of arguments";
        QTest::newRow("unknown format") << QStringList{"clients", "--format", "xml"} << 2 << ""
                                        << "Unknown format \"xml\"";
        QTest::newRow("unknown option") << QStringList{"clients", "--colour"} << 2 << ""
                                        << "Unknown option 'colour'";
        QTest::newRow("a date that is no date") << QStringList{"history", "--since", "2026-02-30"} << 2
                                                << "" << "--since needs a date as YYYY-MM-DD";
        QTest::newRow("a date in another form") << QStringList{"history", "--until", "3.12.2026"} << 2
                                                << "" << "--until needs a date as YYYY-MM-DD";
        QTest::newRow("dates go with history") << QStringList{"clients", "--since", "2026-12-01"} << 2
                                               << "" << "--since goes with history and statement only";
        QTest::newRow("repair goes with check") << QStringList{"clients", "--repair"} << 2 << ""
                                                << "--repair goes with check only";
        QTest::newRow("unknown client") << QStringList{"charges", "Zeta"} << 2 << ""
                                        << "Clients/Zeta.dat\" does not exist";
        // A relative path leading out of Clients is refused as a client name rather than read.
        QTest::newRow("no way out of the folder") << QStringList{"charges", "../Tot"} << 2 << ""
                                                  << "There is no client \"../Tot\"";
        // history answers a client it cannot know as charges does.
        QTest::newRow("history of an unknown client") << QStringList{"history", "acme ltd"} << 2 << ""
                                                      << "Clients/acme ltd.dat\" does not exist";
        // history given dates still refuses a name that has no data file.
        QTest::newRow("history of an unknown client, some days")
            << QStringList{"history", "Zeta", "--since", "2026-12-01"} << 2 << ""
            << "There is no client \"Zeta\": the data file";
        // A client known only from history lines is accepted; with no line in range only the
        // heading, which holds "Time", is printed.
        QTest::newRow("history of a client only the history knows")
            << QStringList{"history", "Old Co", "--since", "2030-01-01"} << 0 << "Time" << "";
        // An empty --as is refused before anything is read.
        QTest::newRow("restore under an empty name")
            << QStringList{"restore", kArchivedEntry, "--as", ""} << 2 << "" << "--as needs a name.";
        QTest::newRow("the program's own data folder") << QStringList{"clients"} << 0
                                                       << "Total outstanding" << "";
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(QString, error);
        CliSession session;
        // The fixture goes into the default data folder, since no row passes --data.
        WriteCliFixture(session.DefaultDataFolder());
        // Without --data: the program's own folder.
        const CliRun run = RunCli(session, arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(QString::fromUtf8(run.output).contains(output), run.output.constData());
        QVERIFY2(run.error.contains(error), qPrintable(run.error));
        // An empty expected error matches any standard error, so the row then also requires
        // standard error to be empty.
        if (error.isEmpty())
            QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
    }

    void missingDataFolderIsNotMade()
    {
        CliSession session;
        // "none" is never created.
        const QString folder = Folder(session, "none");
        // Both a reader and check refuse a missing folder with exit 2 and name it.
        for (const char* command : {"clients", "check"}) {
            const CliRun run = RunCli(session, {"--data", folder, command});
            QCOMPARE(run.exitCode, 2);
            QVERIFY2(run.error.contains(folder), qPrintable(run.error));
        }
        // Nor the program's own, nor the data home above it.
        QCOMPARE(RunCli(session, {"clients"}).exitCode, 2);
        // Hidden is included so that even a dot-folder made under the data home would fail the
        // check.
        QVERIFY(QDir(session.dataHome.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        QVERIFY(!QFile::exists(folder));
    }

    // A data home named in bytes that are not UTF-8 is refused by name: no
    // other folder, spelled as text, is made or read in its place.
    void undecodableDataHomeIsRefused()
    {
        CliSession session;
        QProcess process;
        process.setProcessEnvironment(session.Environment());
        // The environment is set by the shell: Qt holds its values as text.
        process.start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"),
                       QStringLiteral("XDG_DATA_HOME=\"$1/caf$(printf '\\351')\" exec \"$2\" clients"),
                       QStringLiteral("sh"), session.dataHome.path(),
                       qEnvironmentVariable("FENDREL_PROGRAM_DIR") + QStringLiteral("/fendrel-cli")});
        QVERIFY(process.waitForFinished(60000));
        const QString error = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // Refused with exit 2 and a message naming the variable.
        QCOMPARE(process.exitCode(), 2);
        QVERIFY2(error.contains(QStringLiteral("XDG_DATA_HOME")), qPrintable(error));
        // Nothing is made in the data home, not even the folder with the odd name.
        QCOMPARE(QDir(session.dataHome.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }

    void unreadableFileIsNamed()
    {
        CliSession session;
        const QString folder = Folder(session, "data");
        WriteCliFixture(folder);
        QFile::remove(folder + "Clients/Acme.dat");
        // A directory now stands under Acme's file name.
        QVERIFY(QDir().mkpath(folder + "Clients/Acme.dat"));
        const CliRun run = RunCli(session, {"--data", folder, "charges", "Acme"});
        // Exit 2, and the message gives the full path.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.error.contains(folder + "Clients/Acme.dat"), qPrintable(run.error));
    }

    // An action on Acme stopped half way is read as before it by every
    // reading command, and nothing is put back or removed by reading.
    void halfDoneActionIsReadPast_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("clients"); // Acme's row and the total's amount
        QTest::addColumn<QByteArray>("charges"); // Acme's charges, as CSV
        QTest::addColumn<int>("linesSince");     // history lines since the fourth
        QTest::addColumn<QStringList>("problems"); // what check finds, within the folder
        const QByteArray before = "posted,staff,time,amount\r\n2026-12-01T00:10:00+01:00,Design,1:00,75.00\r\n"
                                  "2026-12-03T16:45:00+01:00,Admin,0:20,20.00\r\n";
        // A stopped posting is read as before it: Acme 95.00, total 107.50, and only the heading
        // since the posting's day.
        QTest::newRow("posting") << "posting" << QByteArray("Acme,95.00|107.50") << before
                                 << 1 << QStringList{".journal"};
        // A stopped recalculation leaves two problems: the journal and the run's folder.
        QTest::newRow("recalculation") << "recalculation" << QByteArray("Acme,95.00|107.50")
                                       << before << 1
                                       << QStringList{".journal", "Clients/.recalc/"};
        // Its history line whole: the posting stands, as the next start
        // will find it; only its journal is left.
        QTest::newRow("posting committed") << "committed" << QByteArray("Acme,170.00|182.50")
                                           << before + "2026-12-04T10:00:00+01:00,Design,1:00,75.00\r\n"
                                           << 2 << QStringList{".journal"};
    }

    void halfDoneActionIsReadPast()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, clients);
        QFETCH(QByteArray, charges);
        QFETCH(int, linesSince);
        QFETCH(QStringList, problems);
        CliSession session;
        const QString folder = Folder(session, "data");
        WriteCliFixture(folder);
        if (action == "recalculation")
            StopRecalculationHalfWay(folder);
        else
            StopPosting(folder, action == "committed");
        // Taken after the stop, so every later comparison proves the readers and check put nothing
        // back.
        const auto stopped = SnapshotOf(folder);

        CliRun run = RunCli(session, {"--data", folder, "clients", "--format", "csv"});
        QCOMPARE(run.exitCode, 0);
        // Splits the row's expectation into Acme's CSV row and the total.
        const QList<QByteArray> acmeAndTotal = clients.split('|');
        QVERIFY2(run.output.startsWith("client,charges\r\n" + acmeAndTotal[0] + "\r\n"), run.output.constData());
        run = RunCli(session, {"--data", folder, "clients"});
        // The text listing ends with the total after a blank.
        QVERIFY2(run.output.endsWith(" " + acmeAndTotal[1] + "\n"), run.output.constData());
        run = RunCli(session, {"--data", folder, "charges", "Acme", "--format", "csv"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.output, charges);
        run = RunCli(session, {"--data", folder, "charges", "Acme"});
        // mid(5) drops "Acme," leaving Acme's charges, which end the text listing of its charges.
        QVERIFY2(run.output.endsWith(" " + acmeAndTotal[0].mid(5) + "\n"), run.output.constData());
        // linesSince counts the heading plus any line from the stopped posting's day.
        run = RunCli(session, {"--data", folder, "history", "--since", "2026-12-04"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(QString::fromUtf8(run.output).split('\n', Qt::SkipEmptyParts).size(), linesSince);
        // check sees the folder as it was, with what the stop left as its problems.
        run = RunCli(session, {"--data", folder, "check", "--format", "csv"});
        QCOMPARE(run.exitCode, 1);
        bool ok = false;
        const Rows found = ParseCsv(run.output, &ok);
        QVERIFY(ok);
        QStringList files;
        // Starting at 1 skips the heading; the first field is the full path, cut down to its part
        // within the folder.
        for (size_t row = 1; row < found.size(); ++row)
            files << found[row].front().mid(folder.size());
        QCOMPARE(files, problems);
        // Reading and check left every byte alone.
        QCOMPARE(SnapshotOf(folder), stopped);

        // One that cannot be trusted is refused by the readers.
        WriteFileBytes(folder + ".journal", "not a journal");
        run = RunCli(session, {"--data", folder, "clients"});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.error.contains(folder + ".journal"), qPrintable(run.error));
    }

    void restore()
    {
        CliSession session;
        const QString folder = Folder(session, "data");
        WriteCliFixture(folder);
        const QByteArray archived = FileBytes(folder + "Clients/.archive/" + kArchivedEntry + ".dat");

        // Restores the entry under its own client name.
        CliRun run = RunCli(session, {"--data", folder, "restore", kArchivedEntry});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        // The restored file holds exactly the archived bytes.
        QCOMPARE(FileBytes(folder + "Clients/Old Co.dat"), archived);
        // 137.50 = 107.50 + 30.00.
        QCOMPARE(FileBytes(folder + "Tot.dat"), MoneyBytes(13750));
        QCOMPARE(RunCli(session, {"--data", folder, "check"}).exitCode, 0);
        const QByteArray history = RunCli(session, {"--data", folder, "history", "Old Co", "--format", "csv"}).output;
        // Its history line: amount and charges 30.00, total 137.50.
        QVERIFY2(history.endsWith(",restore-client,Old Co,,,30.00,30.00,137.50,\r\n"), history.constData());

        // The same entry restored again under another name, since the first restore left it in the
        // archive.
        run = RunCli(session, {"--data", folder, "restore", kArchivedEntry, "--as", "Old Co 2"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(FileBytes(folder + "Clients/Old Co 2.dat"), archived);
        // 167.50 = 137.50 + 30.00.
        QCOMPARE(FileBytes(folder + "Tot.dat"), MoneyBytes(16750));
        QVERIFY(QFile::exists(folder + "Clients/.archive/" + kArchivedEntry + ".dat"));
    }

    void restoreRefusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("otherClient"); // a client file added to the fixture
        const QString duplicate = QStringLiteral("Duplicate Name! - Use select button to edit "
                                                 "existing entry.");
        // An exact name match is refused as existing; a match only by letter case gets the
        // duplicate message instead.
        QTest::newRow("a client of that name") << QStringList{"restore", kArchivedEntry, "--as", "Acme"}
                                               << "A client \"Acme\" exists already" << "";
        QTest::newRow("a client of that name but for letter case")
            << QStringList{"restore", kArchivedEntry, "--as", "ACME"} << duplicate << "";
        // Adding "OLD CO" makes the entry's own name collide by letter case.
        QTest::newRow("its own name but for letter case") << QStringList{"restore", kArchivedEntry}
                                                          << duplicate << "OLD CO";
        QTest::newRow("no such entry") << QStringList{"restore", "Old Co 1999-01-01 00-00-00"}
                                       << "There is no archived account" << "";
        // A path leading out of the archive is refused as no entry.
        QTest::newRow("no way out of the archive") << QStringList{"restore", "../Acme"}
                                                   << "There is no archived account" << "";
        QTest::newRow("a name Add refuses") << QStringList{"restore", kArchivedEntry, "--as", "a/b"}
                                            << "cannot hold any of the characters" << "";
        // A name beginning with a point is refused.
        QTest::newRow("a name that hides") << QStringList{"restore", kArchivedEntry, "--as", ".x"}
                                           << "cannot begin with a point" << "";
    }

    void restoreRefusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        QFETCH(QString, otherClient);
        CliSession session;
        const QString folder = Folder(session, "data");
        WriteCliFixture(folder);
        // The extra client is added before the snapshot, so it is part of what must stay
        // unchanged.
        if (!otherClient.isEmpty())
            WriteFileBytes(folder + "Clients/" + otherClient + ".dat", MoneyBytes(0));
        const auto before = SnapshotOf(folder);
        const CliRun run = RunCli(session, QStringList{"--data", folder} + arguments);
        // Every refusal exits 2 and says nothing was changed, and the snapshot confirms it.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.error.contains(error), qPrintable(run.error));
        QVERIFY2(run.error.contains("Nothing was changed."), qPrintable(run.error));
        QCOMPARE(SnapshotOf(folder), before);
    }
};

FENDREL_TEST(CliTest)
#include "cli_test.moc"
