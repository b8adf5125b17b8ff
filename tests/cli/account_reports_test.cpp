// statement, balances and aging as a user runs them, on a data folder whose
// files and four months of history agree: Acme added, charged, repriced,
// billed by Reset, charged, deleted, restored from the archive and charged
// again; Beta added and charged once. Each report is read back as JSON.

#include "cli/cli_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Each history line reads: time, kind, client, staff, minutes, amount, the client's balance after
// it and the outstanding total after it. September ends with Acme at 75.00, Beta at 60.00 and a
// total of 135.00.
const QByteArray kSeptember = QByteArrayLiteral(
    "2026-09-01T09:00:00+02:00,add-client,Acme,,,,0.00,0.00\r\n"
    "2026-09-02T10:00:00+02:00,post,Acme,Design,60,75.00,75.00,75.00\r\n"
    "2026-09-15T10:00:00+02:00,add-client,Beta,,,,0.00,75.00\r\n"
    "2026-09-16T10:00:00+02:00,post,Beta,Admin,60,60.00,60.00,135.00\r\n");
// October reprices Acme down by 15.00 to 60.00, then adds 30.00: Acme is 90.00 and the total
// 150.00.
const QByteArray kOctober = QByteArrayLiteral(
    "2026-10-20T10:00:00+02:00,recalculate,Acme,,,-15.00,60.00,120.00\r\n"
    "2026-10-25T10:00:00+02:00,post,Acme,Admin,30,30.00,90.00,150.00\r\n");
// Reset bills Acme's 90.00 and brings it to zero, and a 150.00 charge follows. Deleting Acme
// leaves the total at 60.00; restoring it brings back 150.00, for a total of 210.00.
const QByteArray kNovember = QByteArrayLiteral(
    "2026-11-01T10:00:00+01:00,reset-client,Acme,,,90.00,0.00,60.00\r\n"
    "2026-11-10T10:00:00+01:00,post,Acme,Design,120,150.00,150.00,210.00\r\n"
    "2026-11-12T10:00:00+01:00,delete-client,Acme,,,150.00,,60.00\r\n"
    "2026-11-20T10:00:00+01:00,restore-client,Acme,,,150.00,150.00,210.00\r\n");
// The 15.00 charge makes Acme 165.00 and the total 225.00, the values the planted files hold.
const QByteArray kDecember =
    QByteArrayLiteral("2026-12-05T10:00:00+01:00,post,Acme,Admin,15,15.00,165.00,225.00\r\n");
// The same charge imported: the work was done in September.
const QByteArray kImportedDecember = QByteArrayLiteral(
    "2026-12-05T10:00:00+01:00,post,Acme,Admin,15,15.00,165.00,225.00,2026-09-20T10:00:00+02:00\r\n");

// Plants the data folder under the session's work directory and returns its path with a trailing
// slash, so callers can append relative names. The file headers match the history's last balances:
// Acme 150.00 + 15.00 = 165.00, Beta 60.00, Tot 225.00. Acme's two records are the charges posted
// after its Reset.
QString WriteOffice(const CliSession& session)
{
    const QString folder = session.work.path() + QStringLiteral("/office/");
    FolderSnapshot office{
        {"Clients/Acme.dat", MoneyBytes(16500) + ChargeRecordBytes("Design", 120, 15000)
                                 + ChargeRecordBytes("Admin", 15, 1500)},
        {"Clients/Beta.dat", MoneyBytes(6000) + ChargeRecordBytes("Admin", 60, 6000)},
        {"Staff/Admin.dat", MoneyBytes(6000)},
        {"Staff/Design.dat", MoneyBytes(7500)},
        {"Tot.dat", MoneyBytes(22500)}};
    // History files are named by year and month under .history, and each starts with
    // kHistoryHeaderLine.
    const std::pair<const char*, QByteArray> months[] = {
        {"09", kSeptember}, {"10", kOctober}, {"11", kNovember}, {"12", kDecember}};
    for (const auto& [month, lines] : months)
        office.insert(".history/2026-" + QString::fromLatin1(month) + ".csv", kHistoryHeaderLine + lines);
    PlantFolder(folder, office);
    return folder;
}

// Parses the run's output. On failure it warns with the raw output and returns whatever object
// fromJson gave, which then fails the comparisons.
QJsonObject Json(const CliRun& run)
{
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(run.output, &error).object();
    if (error.error != QJsonParseError::NoError)
        qWarning("not JSON: %s", run.output.constData());
    return object;
}

// A JSON amount as its text: a number with two places, null as "?".
QString Amount(const QJsonValue& value)
{
    // 150 gives "150.00" and -15 gives "-15.00"; a missing key is not null, so it gives "0.00".
    return value.isNull() ? QStringLiteral("?") : QString::number(value.toDouble(), 'f', 2);
}

qint64 Cents(const QJsonValue& value)
{
    // Rounding to the nearest cent keeps floating-point error from dropping a cent; null or
    // missing gives 0.
    return qRound64(value.toDouble() * 100);
}

} // namespace

class AccountReportsCliTest : public QObject {
    Q_OBJECT
private slots:
    // Opening balance plus every change is the closing balance; for a
    // period that ends now that is the account file's header.
    void statementReconciles_data()
    {
        QTest::addColumn<QStringList>("period");
        QTest::addColumn<QStringList>("entries"); // "entry change", the opening balance's first
        QTest::addColumn<QString>("closing");

        // 0 + 75 − 15 + 30 − 90 + 150 − 150 + 150 + 15 = 165.00, the file's header.
        QTest::newRow("all of it") << QStringList{}
                                   << QStringList{"opening balance ?", "account opened 0.00",
                                                  "posted 75.00", "recalculated -15.00", "posted 30.00",
                                                  "billed and cleared -90.00", "posted 150.00",
                                                  "billed and cleared; client deleted -150.00",
                                                  "restored 150.00", "posted 15.00"}
                                   << "165.00";
        // The opening balance on 21 October is 60.00, and 60 + 30 − 90 = 0.00.
        QTest::newRow("across a month's end")
            << QStringList{"--since", "2026-10-21", "--until", "2026-11-05"}
            << QStringList{"opening balance ?", "posted 30.00", "billed and cleared -90.00"} << "0.00";
        // After the deletion, the restored 150.00 and the 15.00 charge close at 165.00.
        QTest::newRow("since a date, to now")
            << QStringList{"--since", "2026-11-15"}
            << QStringList{"opening balance ?", "restored 150.00", "posted 15.00"} << "165.00";
    }

    void statementReconciles()
    {
        QFETCH(QStringList, period);
        QFETCH(QStringList, entries);
        QFETCH(QString, closing);
        CliSession session;
        const QString folder = WriteOffice(session);
        // The folder is snapshotted before the run, so the last compare shows the report changed
        // no file.
        const auto before = SnapshotOf(folder);
        const CliRun run =
            RunCli(session, QStringList{"--data", folder, "--format", "json", "statement", "Acme"} + period);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        const QJsonObject object = Json(run);
        const QJsonArray rows = object.value("statement").toArray();
        QStringList got;
        // The running sum starts from the opening row's balance. Rows whose change is null, such
        // as the opening row, are not added.
        qint64 balance = Cents(rows.at(0).toObject().value("balance"));
        for (const QJsonValue& value : rows) {
            const QJsonObject row = value.toObject();
            got << row.value("entry").toString() + ' ' + Amount(row.value("change"));
            if (!row.value("change").isNull()) {
                balance += Cents(row.value("change"));
                // Each row's own balance must equal the sum so far.
                QCOMPARE(balance, Cents(row.value("balance")));
            }
        }
        QCOMPARE(got, entries);
        QCOMPARE(Amount(object.value("closing_balance")), closing);
        QCOMPARE(balance, Cents(object.value("closing_balance")));
        QCOMPARE(SnapshotOf(folder), before);
    }

    // An imported charge shows when its work was done beside the posting;
    // every other row has no such time.
    void statementShowsTimeWorked()
    {
        CliSession session;
        const QString folder = WriteOffice(session);
        // The December file is replaced with the imported line, whose ninth field is when the work
        // was done.
        WriteFileBytes(folder + ".history/2026-12.csv", kHistoryHeaderLine + kImportedDecember);
        const CliRun run = RunCli(session, {"--data", folder, "--format", "json", "statement", "Acme"});
        QCOMPARE(run.exitCode, 0);
        QStringList worked;
        for (const QJsonValue& row : Json(run).value("statement").toArray())
            worked << row.toObject().value("entry").toString() + ' '
                          + row.toObject().value("worked").toString(QStringLiteral("-"));
        // The imported posting is the last row.
        QCOMPARE(worked.back(), QStringLiteral("posted 2026-09-20T10:00:00+02:00"));
        worked.removeLast();
        for (const QString& row : worked)
            QVERIFY2(row.endsWith(QStringLiteral(" -")), qPrintable(row));
    }

    // A damaged line within the period is named, and no balance is
    // carried across it by a guess; one before the period costs nothing.
    void statementAcrossDamage_data()
    {
        QTest::addColumn<QStringList>("period");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("unvouched"); // the row's entry; "" for none
        QTest::addColumn<QString>("closing");

        // For October alone: an opening 75.00, − 15 + 30, gives 90.00. The cut line is named as a
        // row of its own, and the run exits 1.
        QTest::newRow("within") << QStringList{"--since", "2026-10-01", "--until", "2026-10-31"} << 1
                                << "not vouched for: line 4 of .history/2026-10.csv cannot be read"
                                << "90.00";
        // The cut line lies before 2 November, so the run succeeds and closes at 165.00.
        QTest::newRow("before") << QStringList{"--since", "2026-11-02"} << 0 << "" << "165.00";
    }

    void statementAcrossDamage()
    {
        QFETCH(QStringList, period);
        QFETCH(int, exitCode);
        QFETCH(QString, unvouched);
        QFETCH(QString, closing);
        CliSession session;
        const QString folder = WriteOffice(session);
        // A line cut by hand after October's posting: it may have been a
        // change of Acme's.
        WriteFileBytes(folder + ".history/2026-10.csv",
                   kHistoryHeaderLine + kOctober + "2026-10-30T10:00:00+01:00,post,Acme,Des\r\n");
        const CliRun run =
            RunCli(session, QStringList{"--data", folder, "--format", "json", "statement", "Acme"} + period);
        QCOMPARE(run.exitCode, exitCode);
        // The error text says the period cannot be vouched for exactly when the exit code is
        // nonzero.
        QCOMPARE(run.error.contains("cannot vouch for all of the period"), exitCode != 0);
        const QJsonObject object = Json(run);
        QStringList entries;
        for (const QJsonValue& row : object.value("statement").toArray())
            entries << row.toObject().value("entry").toString();
        // With an empty unvouched, this asks only that no row has an empty entry.
        QCOMPARE(entries.contains(unvouched), !unvouched.isEmpty());
        QCOMPARE(Amount(object.value("closing_balance")), closing);
    }

    // Each client's balance by age at a date: "client 0-30 31-60 61-90
    // over-90 undated balance", then the totals.
    void agingAtDates_data()
    {
        QTest::addColumn<QString>("at");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QByteArray>("december");

        // At 31 October, Beta's charge of 16 September is 45 days old, so it falls in 31-60.
        QTest::newRow("end of October")
            << "2026-10-31"
            << QStringList{"Acme 15.00 75.00 0.00 0.00 0.00 90.00", "Beta 0.00 60.00 0.00 0.00 0.00 60.00",
                           "total 15.00 135.00 0.00 0.00 0.00 150.00"}
            << kDecember;
        // Acme deleted: gone; restored later, with charges the history dates
        // under the account they came from.
        QTest::newRow("mid November") << "2026-11-15"
                                      << QStringList{"Beta 0.00 60.00 0.00 0.00 0.00 60.00",
                                                     "total 0.00 60.00 0.00 0.00 0.00 60.00"}
                                      << kDecember;
        // At 31 December the same charge is 106 days old, over 90. Acme's restored 150.00 is
        // undated, and only the 5 December charge falls in 0-30.
        QTest::newRow("end of the year")
            << "2026-12-31"
            << QStringList{"Acme 15.00 0.00 0.00 0.00 150.00 165.00", "Beta 0.00 0.00 0.00 60.00 0.00 60.00",
                           "total 15.00 0.00 0.00 60.00 150.00 225.00"}
            << kDecember;
        // The last charge imported: aged by when the work was done, in September.
        QTest::newRow("an imported charge at the end of the year")
            << "2026-12-31"
            << QStringList{"Acme 0.00 0.00 0.00 15.00 150.00 165.00", "Beta 0.00 0.00 0.00 60.00 0.00 60.00",
                           "total 0.00 0.00 0.00 75.00 150.00 225.00"}
            << kImportedDecember;
    }

    void agingAtDates()
    {
        QFETCH(QString, at);
        QFETCH(QStringList, rows);
        QFETCH(QByteArray, december);
        CliSession session;
        const QString folder = WriteOffice(session);
        // The row's December variant replaces the planted file before the run.
        WriteFileBytes(folder + ".history/2026-12.csv", kHistoryHeaderLine + december);
        const CliRun run = RunCli(session, {"--data", folder, "--format", "json", "aging", "--at", at});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        const QJsonObject object = Json(run);
        // The column keys, in the order the rows list their amounts.
        const QStringList columns{"days_0_30", "days_31_60", "days_61_90", "over_90_days", "undated", "balance"};
        QStringList got;
        for (const QJsonValue& value : object.value("aging").toArray()) {
            QStringList cells{value.toObject().value("client").toString()};
            for (const QString& column : columns)
                cells << Amount(value.toObject().value(column));
            got << cells.join(' ');
        }
        QStringList totals{"total"};
        for (const QString& column : columns)
            totals << Amount(object.value(column == "balance" ? "total_outstanding" : "total_" + column));
        got << totals.join(' ');
        QCOMPARE(got, rows);
    }

    // balances now are the files; at a date, what the history tells, where
    // it can; before the history, nothing it could vouch for.
    void balances_data()
    {
        QTest::addColumn<QStringList>("at");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("rows"); // "client balance", then the total

        // With no date the files are read: 165.00 + 60.00 = 225.00.
        QTest::newRow("now") << QStringList{} << 0 << QStringList{"Acme 165.00", "Beta 60.00", "225.00"};
        QTest::newRow("a day after the last line") << QStringList{"--at", "2026-12-06"} << 0
                                                   << QStringList{"Acme 165.00", "Beta 60.00", "225.00"};
        // After the 1 November Reset, Acme is 0.00 and only Beta's 60.00 is outstanding.
        QTest::newRow("after a Reset") << QStringList{"--at", "2026-11-05"} << 0
                                       << QStringList{"Acme 0.00", "Beta 60.00", "60.00"};
        // Before the first history line no balance can be given, so every amount is null, shown as
        // ?, and the run exits 1.
        QTest::newRow("before the history") << QStringList{"--at", "2026-08-01"} << 1
                                            << QStringList{"Acme ?", "Beta ?", "?"};
    }

    void balances()
    {
        QFETCH(QStringList, at);
        QFETCH(int, exitCode);
        QFETCH(QStringList, rows);
        CliSession session;
        const QString folder = WriteOffice(session);
        const CliRun run = RunCli(session, QStringList{"--data", folder, "--format", "json", "balances"} + at);
        QCOMPARE(run.exitCode, exitCode);
        const QJsonObject object = Json(run);
        QStringList got;
        for (const QJsonValue& value : object.value("balances").toArray())
            got << value.toObject().value("client").toString() + ' ' + Amount(value.toObject().value("balance"));
        got << Amount(object.value("total_outstanding"));
        QCOMPARE(got, rows);
        // For the current balances only, the result is checked against the clients command row by
        // row, so both commands must list the clients in the same order.
        if (at.isEmpty()) {
            // Now: what clients shows, from the same files.
            const QJsonObject clients =
                Json(RunCli(session, {"--data", folder, "--format", "json", "clients"}));
            QCOMPARE(object.value("total_outstanding"), clients.value("total_outstanding"));
            for (qsizetype row = 0; row < 2; ++row)
                QCOMPARE(object.value("balances").toArray().at(row).toObject().value("balance"),
                         clients.value("clients").toArray().at(row).toObject().value("charges"));
        }
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");

        QTest::newRow("statement needs a client") << QStringList{"statement"} << "Wrong number of arguments";
        QTest::newRow("a client never known") << QStringList{"statement", "Zeta"}
                                              << "There is no client \"Zeta\", and the history names none.";
        QTest::newRow("--at goes with balances and aging")
            << QStringList{"statement", "Acme", "--at", "2026-12-01"} << "--at goes with balances and aging only";
        QTest::newRow("--since goes with history and statement")
            << QStringList{"aging", "--since", "2026-12-01"} << "--since goes with history and statement only";
        QTest::newRow("--at needs a date") << QStringList{"balances", "--at", "yesterday"}
                                           << "--at needs a date as YYYY-MM-DD";
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        CliSession session;
        const CliRun run = RunCli(session, QStringList{"--data", WriteOffice(session)} + arguments);
        // Every bad command line exits with 2 and names the problem in the error text.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.error.contains(error), qPrintable(run.error));
    }
};

FENDREL_TEST(AccountReportsCliTest)
#include "account_reports_test.moc"
