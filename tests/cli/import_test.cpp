// fendrel-cli import as a user runs it, on the fixture folder: a CSV file and
// a Timewarrior export posted to the byte, every kind of bad entry refusing
// the whole file and leaving every byte, and a dry run that changes nothing.
// Under a running billing program: folder_lock_test.cpp; killed at each of
// its calls: write_sweep_test.cpp. How the reports read an imported line:
// account_reports_test.cpp and cli_test.cpp.

#include "cli/cli_fixture.h"
#include "support/test_registry.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

using Records = QList<std::pair<QString, QByteArray>>; // an account and what is appended to it

// The import's times are local: the tests read them in one zone whatever
// the machine's.
class LocalZone {
public:
    // Saves TZ's value and whether it was set at all before replacing it, since qgetenv gives an
    // empty value both for an unset variable and for one set empty. The rows that expect +01:00 in
    // December, and the 02:30 of 2026-03-29 that the clocks skip, rely on this zone whatever the
    // machine's own.
    LocalZone() : old_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", "Europe/Berlin");
    }
    ~LocalZone()
    {
        // An unset TZ is unset again rather than set empty, so the process's zone is left as it
        // was before the test.
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
    }

private:
    // TZ's value before the test; used only when had_ is true.
    QByteArray old_;
    // Whether TZ was set before the test, even to an empty value.
    bool had_;
};

// Ends with a slash so callers append names directly, as in folder + "Clients/".
QString Folder(const CliSession& session, const QString& name)
{
    return session.work.path() + QLatin1Char('/') + name + QLatin1Char('/');
}

// Writes the import file into the session's work folder, beside the data folder rather than in it,
// so SnapshotOf(folder) never includes it; the same name serves CSV and Timewarrior input alike.
QString WriteImport(const CliSession& session, const QByteArray& bytes)
{
    const QString path = session.work.path() + QStringLiteral("/import.txt");
    WriteFileBytes(path, bytes);
    return path;
}

// The lines a history file holds after `old`, each without its first field.
QList<QByteArray> LinesAfter(const QByteArray& history, const QByteArray& old)
{
    QList<QByteArray> lines;
    // A changed prefix yields a single line that says so, and the QCOMPARE against the expected
    // lines then fails showing that message.
    if (!history.startsWith(old))
        return {"the history's old lines changed"};
    for (const QByteArray& line : history.mid(old.size()).split('\n'))
        if (!line.isEmpty())
            lines.append(line.mid(line.indexOf(',')) + '\n');
    return lines;
}

// Header names in mixed case, a blank line, a quoted name holding a comma and UTF-8 letters, an
// empty hours field and doubled quotes, all of which the CSV row expects to post: 1 h 30 is 90
// minutes, 0 h 45 is 45, and an empty hours field with 10 minutes is 10.
const QByteArray kCsv = "Date,TIME,client,Staff,hours,Minutes,note\r\n"
                        "2026-12-01,09:30,Acme,Design,1,30,\"first, with a comma\"\r\n"
                        "\r\n"
                        "2026-12-02,14:00,\"M\xc3\xbcller, S\xc3\xb6hne\",Admin,0,45,\r\n"
                        "2026-12-02,15:00,Acme,Admin,,10,\"a \"\"quoted\"\" note\"\r\n";

// Whitespace before the array, ids running backwards and a tag with neither prefix; the history
// keeps the file's order, Acme first. The UTC starts 08:00Z and 10:00Z read as 09:00 and 11:00 at
// +01:00, and the second interval's 30 seconds round up to one minute.
const QByteArray kTimew =
    "  [\n{\"id\":2,\"start\":\"20261201T080000Z\",\"end\":\"20261201T092959Z\","
    "\"tags\":[\"meeting\",\"client:Acme\",\"staff:Design\"],\"annotation\":\"plans\"},\n"
    "{\"id\":1,\"start\":\"20261202T100000Z\",\"end\":\"20261202T100030Z\","
    "\"tags\":[\"staff:Admin\",\"client:Beta\"]}\n]\n";

} // namespace

// Lets QTest's data columns and QFETCH carry the list of account and appended-bytes pairs.
Q_DECLARE_METATYPE(Records)

class ImportTest : public QObject {
    Q_OBJECT

private slots:
    // Each entry's record at the end of its account, the headers and
    // Tot.dat chained on, and one history line a entry, in the file's
    // order, with the time worked as its ninth field.
    void postsEveryEntry_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<Records>("records");
        QTest::addColumn<QList<qint64>>("headers"); // in the order of `records`' accounts
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QList<QByteArray>>("history");
        // Worked through: Acme's header goes from 95.00 to 95.00 + 112.50 + 10.00 = 217.50 and
        // Tot.dat from 107.50 to 107.50 + 112.50 + 45.00 + 10.00 = 275.00; each history line
        // carries its client's balance and the overall total just after its own posting, so the
        // Müller line shows 12.50 + 45.00 = 57.50 and 220.00 + 45.00 = 265.00.
        QTest::newRow("CSV")
            << kCsv << QStringList()
            << Records{{"Acme", ChargeRecordBytes("Design", 90, 11250) + ChargeRecordBytes("Admin", 10, 1000)},
                       {"M\u00fcller, S\u00f6hne", ChargeRecordBytes("Admin", 45, 4500)}}
            << QList<qint64>{21750, 5750} << qint64(27500)
            << QList<QByteArray>{
                   ",post,Acme,Design,90,112.50,207.50,220.00,2026-12-01T09:30:00+01:00\r\n",
                   ",post,\"M\xc3\xbcller, S\xc3\xb6hne\",Admin,45,45.00,57.50,265.00,2026-12-02T14:00:00+01:00\r\n",
                   ",post,Acme,Admin,10,10.00,217.50,275.00,2026-12-02T15:00:00+01:00\r\n"};
        // 89:59 is 90 minutes; half a minute rounds up to one.
        QTest::newRow("Timewarrior")
            << kTimew << QStringList{"--client-tag", "client:", "--staff-tag", "staff:"}
            << Records{{"Acme", ChargeRecordBytes("Design", 90, 11250)}, {"Beta", ChargeRecordBytes("Admin", 1, 100)}}
            << QList<qint64>{20750, 100} << qint64(22100)
            << QList<QByteArray>{",post,Acme,Design,90,112.50,207.50,220.00,2026-12-01T09:00:00+01:00\r\n",
                                 ",post,Beta,Admin,1,1.00,1.00,221.00,2026-12-02T11:00:00+01:00\r\n"};
    }

    void postsEveryEntry()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, tags);
        QFETCH(Records, records);
        QFETCH(QList<qint64>, headers);
        QFETCH(qint64, total);
        QFETCH(QList<QByteArray>, history);
        const LocalZone zone;
        CliSession session;
        const QString folder = Folder(session, "data");
        WriteCliFixture(folder);
        // The history file is named for the month the import runs in, read from today's date, not
        // for the entries' December dates.
        const QString month = folder + QStringLiteral(".history/")
                            + QDate::currentDate().toString(QStringLiteral("yyyy-MM")) + ".csv";
        // When the month's file does not exist yet, the import must create it beginning with the
        // history's header line, so that is the prefix LinesAfter checks.
        const QByteArray oldHistory = QFile::exists(month) ? FileBytes(month) : kHistoryHeaderLine;
        QMap<QString, QByteArray> oldAccounts;
        // Each account's bytes before the import, to check that its old records are kept and only
        // added to.
        for (const auto& [client, appended] : records)
            oldAccounts[client] = FileBytes(folder + "Clients/" + client + ".dat");

        // CSV rows pass no tag options; the Timewarrior row names the prefixes that mark the
        // client and the staff.
        const CliRun run = RunCli(session, QStringList{"--data", folder, "import", WriteImport(session, file)} + tags);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        // The count of charges is the number of expected history lines, and the amount is
        // Tot.dat's new value formatted as money.
        QVERIFY2(run.output.contains(QStringLiteral("Posted %1 charge(s); the total outstanding is %2.\n")
                                         .arg(history.size())
                                         .arg(FormatMoney(Cents(total)))
                                         .toUtf8()),
                 run.output.constData());
        for (qsizetype i = 0; i < records.size(); ++i) {
            const auto& [client, appended] = records[i];
            // The first 8 bytes of an account file are its header amount: they are replaced by the
            // new balance, every old record after them stays, and the new records follow.
            QCOMPARE(FileBytes(folder + "Clients/" + client + ".dat"),
                     MoneyBytes(headers[i]) + oldAccounts[client].mid(8) + appended);
        }
        // Tot.dat holds nothing but the overall total.
        QCOMPARE(FileBytes(folder + "Tot.dat"), MoneyBytes(total));
        QCOMPARE(LinesAfter(FileBytes(month), oldHistory), history);
        // The program's own check must find the posted data set consistent.
        QCOMPARE(RunCli(session, {"--data", folder, "check"}).exitCode, 0);
    }

    // One bad entry (or a file that breaks the rules) refuses them all,
    // naming its place and field; every file stays as it was.
    void badEntryRefusesAll_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("errors");
        const QByteArray header = "date,time,client,staff,minutes\r\n";
        const QByteArray good = "2026-12-01,09:30,Acme,Design,60\r\n";
        QTest::newRow("unknown client") << header + good + "2026-12-01,10:00,Zed,Design,60\r\n"
            << QStringList{"line 3, client: The account file of the client \"Zed\" is missing or damaged."};
        QTest::newRow("unknown rate") << header + good + "2026-12-01,10:00,Acme,Nobody,60\r\n"
            << QStringList{"line 3, staff: There is no charge rate of \"Nobody\"."};
        QTest::newRow("time out of range") << header + "2026-12-01,10:00,Acme,Design,10000\r\n" + good
            << QStringList{"line 2, minutes: 10000 is out of range"};
        QTest::newRow("hours out of range") << QByteArray("date,time,client,staff,hours,minutes\r\n"
                                                          "2026-12-01,10:00,Acme,Design,10000,0\r\n")
            << QStringList{"line 2, hours: 10000 is out of range"};
        QTest::newRow("minutes not a whole number") << header + "2026-12-01,10:00,Acme,Design,1.5\r\n"
            << QStringList{"line 2, minutes: \"1.5\" is not a whole number"};
        QTest::newRow("missing column") << "date,time,client,minutes\r\n" + good
            << QStringList{"line 1, staff: the column \"staff\" is missing"};
        QTest::newRow("no time at all") << QByteArray("client,staff,minutes\r\nAcme,Design,60\r\n")
            << QStringList{"line 1, date: the columns \"date\" and \"time\", or \"datetime\", are missing"};
        // Every bad line is reported, not just the first, each with its own field.
        QTest::newRow("malformed date and time, every bad line named")
            << header + good + "12/01/2026,10:00,Acme,Design,60\r\n" + "2026-12-01,9.30,Acme,Design,60\r\n"
            << QStringList{"line 3, date: \"12/01/2026\" is not a date as YYYY-MM-DD",
                           "line 4, time: \"9.30\" is not a time as HH:MM"};
        // In Europe/Berlin the clocks jump from 02:00 to 03:00 on that day, so 02:30 never happens
        // locally.
        QTest::newRow("a time the clocks skip") << header + "2026-03-29,02:30,Acme,Design,60\r\n"
            << QStringList{"line 2, time: \"02:30\" on 2026-03-29 is not a time of this computer's "
                           "time zone: its clocks skip it"};
        QTest::newRow("a datetime the clocks skip")
            << QByteArray("datetime,client,staff,minutes\r\n2026-03-29T02:30,Acme,Design,5\r\n")
            << QStringList{"line 2, datetime: \"2026-03-29T02:30\" is not a time of this computer's "
                           "time zone: its clocks skip it"};
        QTest::newRow("malformed datetime") << QByteArray("datetime,client,staff,minutes\r\n2026-12-01 10:00,Acme,Design,5\r\n")
            << QStringList{"line 2, datetime: \"2026-12-01 10:00\" is not a time"};
        // Twenty thousand valid one-hour entries are refused together; the message names the
        // minutes field but no line.
        QTest::newRow("more than one step can post") << header + good.repeated(20000)
            << QStringList{"minutes: From here on the entries are too many to be posted in one step: "
                           "import them in smaller files."};
        QTest::newRow("a quote never closed") << header + good + "2026-12-01,10:00,\"Acme,Design,5\r\n"
            << QStringList{"line 3: a quote is never closed"};
        // Timewarrior input is placed by interval, counted from 1, instead of by line.
        QTest::newRow("unfinished interval")
            << QByteArray("[{\"start\":\"20261201T080000Z\",\"end\":\"20261201T090000Z\",\"tags\":[\"c:Acme\",\"s:Admin\"]},"
                          "{\"start\":\"20261201T100000Z\",\"tags\":[\"c:Acme\",\"s:Admin\"]}]")
            << QStringList{"interval 2, end: the interval is still running"};
        QTest::newRow("two client tags")
            << QByteArray("[{\"start\":\"20261201T080000Z\",\"end\":\"20261201T090000Z\",\"tags\":[\"c:Acme\",\"c:Beta\",\"s:Admin\"]}]")
            << QStringList{"interval 1, tags: 2 tags begin with \"c:\""};
    }

    // Every row gets the Timewarrior tag options, CSV rows too; their expected errors are the same
    // either way.
    void badEntryRefusesAll()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, errors);
        const LocalZone zone;
        CliSession session;
        const QString folder = Folder(session, "data");
        WriteCliFixture(folder);
        const auto before = SnapshotOf(folder);
        const CliRun run = RunCli(session, {"--data", folder, "import", WriteImport(session, file),
                                            "--client-tag", "c:", "--staff-tag", "s:"});
        // Exit code 2 marks the refusal; nothing is posted, not even the good lines.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.error.contains("cannot be imported. Nothing was posted."), qPrintable(run.error));
        for (const QString& error : errors)
            QVERIFY2(run.error.contains(error), qPrintable(run.error));
        // One line per expected error plus the headline, so no other message may appear.
        QCOMPARE(run.error.count(QLatin1Char('\n')), errors.size() + 1);
        // Not one byte of the data folder changes, the good entries' accounts included.
        QCOMPARE(SnapshotOf(folder), before);
    }

    // What would be posted, in each format, and no byte changed.
    void dryRunChangesNothing()
    {
        const LocalZone zone;
        CliSession session;
        const QString folder = Folder(session, "data");
        WriteCliFixture(folder);
        const auto before = SnapshotOf(folder);
        // The shared arguments end with --format, so each run adds only the format's name.
        const QStringList dry{"--data", folder, "import", WriteImport(session, kCsv), "--dry-run", "--format"};

        CliRun run = RunCli(session, dry + QStringList{"csv"});
        QCOMPARE(run.exitCode, 0);
        // The CSV listing holds the entries alone, with no total row, and the same worked times
        // and amounts a real post would write.
        QCOMPARE(run.output, QByteArray("worked,client,staff,minutes,amount\r\n"
                                        "2026-12-01T09:30:00+01:00,Acme,Design,90,112.50\r\n"
                                        "2026-12-02T14:00:00+01:00,\"M\xc3\xbcller, S\xc3\xb6hne\",Admin,45,45.00\r\n"
                                        "2026-12-02T15:00:00+01:00,Acme,Admin,10,10.00\r\n"));
        run = RunCli(session, dry + QStringList{"json"});
        const QJsonObject object = QJsonDocument::fromJson(run.output).object();
        QCOMPARE(object.value("entries").toArray().size(), 3);
        // The JSON total is the import's own sum, 112.50 + 45.00 + 10.00 = 167.50, not the
        // outstanding total.
        QCOMPARE(object.value("total").toDouble(), 167.50);
        run = RunCli(session, dry + QStringList{"text"});
        const QList<QByteArray> lines = run.output.split('\n');
        QCOMPARE(lines.size(), 7); // titles, three entries, totals, the sentence, nothing after
        // 90 + 45 + 10 = 145 minutes; simplified() collapses the column padding so only the values
        // are compared.
        QCOMPARE(lines[4].simplified(), QByteArray("Total 145 167.50"));
        // The would-be outstanding total adds the import's 167.50 to the 107.50 already owed.
        QCOMPARE(lines[5], QByteArray("Nothing was posted (a dry run): 3 charge(s) would make the total "
                                      "outstanding 275.00."));
        // Three dry runs leave the data folder exactly as before.
        QCOMPARE(SnapshotOf(folder), before);
    }
};

FENDREL_TEST(ImportTest)
#include "import_test.moc"
