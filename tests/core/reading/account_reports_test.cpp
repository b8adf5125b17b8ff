// The account reports read from the dated history: a statement that
// reconciles to the cent and says where the history cannot vouch for it,
// every account's charges at a date, and their split by age. One history
// serves them all; each case changes one thing in it.

#include "core/reading/aging_reader.h"
#include "core/reading/balances_at.h"
#include "core/reading/history_reading.h"
#include "core/reading/statement.h"

#include "support/test_registry.h"

#include <QtTest>

namespace {

// Acme: added, a posting, a recalculation, a posting, Reset, a posting,
// Delete, restored, a posting (charges to date 165.00 at the end). Beta:
// added, one posting (60.00). {DAMAGE} marks where a case may put a line
// that does not read.
const QByteArray kHistory = QByteArrayLiteral(
    "2026-09-01T09:00:00+02:00,add-client,Acme,,,,0.00,0.00\r\n"
    "2026-09-02T10:00:00+02:00,post,Acme,Design,60,75.00,75.00,75.00\r\n"
    "2026-09-15T10:00:00+02:00,add-client,Beta,,,,0.00,75.00\r\n"
    "{EARLY}"
    "2026-09-16T10:00:00+02:00,post,Beta,Admin,60,60.00,60.00,135.00\r\n"
    "2026-10-20T10:00:00+02:00,recalculate,Acme,,,-15.00,60.00,120.00\r\n"
    "2026-10-25T10:00:00+02:00,post,Acme,Admin,30,30.00,90.00,150.00\r\n"
    "{LATE}"
    "2026-11-01T10:00:00+01:00,reset-client,Acme,,,90.00,0.00,60.00\r\n"
    "2026-11-10T10:00:00+01:00,post,Acme,Design,120,150.00,150.00,210.00\r\n"
    "2026-11-12T10:00:00+01:00,delete-client,Acme,,,150.00,,60.00\r\n"
    "2026-11-20T10:00:00+01:00,restore-client,Acme,,,150.00,150.00,210.00\r\n"
    "2026-12-05T10:00:00+01:00,post,Acme,Admin,15,15.00,165.00,225.00\r\n");
const QByteArray kDamaged = QByteArrayLiteral("2026-10-26T10:00:00+01:00,post,Acme\r\n");

// The history with `line` at `where` ("EARLY", "LATE" or none), as one
// month's file.
ViewedHistory HistoryOf(const QString& where, const QByteArray& line = kDamaged)
{
    QByteArray bytes = QByteArrayLiteral("time,action,client,staff,minutes,amount,charges,total\r\n")
                     + kHistory;
    for (const char* mark : {"EARLY", "LATE"})
        bytes.replace(QByteArray("{") + mark + "}", where == QLatin1String(mark) ? line : QByteArray());
    ViewedHistory history;
    history.folder = DataEntry::Kind::Folder;
    history.months.push_back({QStringLiteral(".history/2026-09.csv"), DataEntry::Kind::File, bytes});
    return history;
}

Ledger LedgerOf(const QString& where, const QString* onlyClient)
{
    return ReadLedger(HistoryOf(where), onlyClient);
}

std::optional<qint64> Day(const char* date)
{
    if (!*date)
        return std::nullopt;
    return QDate::fromString(QLatin1String(date), Qt::ISODate).toJulianDay();
}

QString Cell(const std::optional<Money>& value)
{
    return value ? FormatMoney(*value) : QStringLiteral("?");
}

// A row as "kind staff minutes change balance", an unvouched one as
// "unvouched balance".
// "client balance 0-30 31-60 61-90 over-90 undated", or "client ?".
QString AgedText(const QByteArray& client, const AgedCharges& aged)
{
    QStringList parts{QString::fromUtf8(client), Cell(aged.charges)};
    if (aged.charges) {
        for (const Money band : aged.byAge)
            parts << FormatMoney(band);
        parts << FormatMoney(aged.undated);
    }
    return parts.join(QLatin1Char(' '));
}

QString RowText(const StatementRow& row)
{
    static const char* const kinds[] = {"opened", "posted", "recalculated", "cleared",
                                         "deleted", "restored", "mended", "unvouched"};
    QStringList parts{QLatin1String(kinds[static_cast<int>(row.kind)])};
    if (row.kind != StatementRow::Kind::Unvouched) {
        if (!row.staff.isEmpty())
            parts << row.staff << QString::number(*row.minutes);
        parts << Cell(row.change);
    }
    parts << Cell(row.balance);
    return parts.join(QLatin1Char(' '));
}

Money Amount(const char* text)
{
    return *ParseHistoryAmount(QByteArrayView(text));
}

} // namespace

class AccountReportsTest : public QObject {
    Q_OBJECT
private slots:
    void statement_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("since");
        QTest::addColumn<QString>("until");
        QTest::addColumn<QString>("file"); // Acme's charges to date now; "" for no file
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("closing");
        QTest::addColumn<bool>("whole");

        const QStringList all{"opened 0.00 0.00",          "posted Design 60 75.00 75.00",
                              "recalculated -15.00 60.00", "posted Admin 30 30.00 90.00",
                              "cleared -90.00 0.00",       "posted Design 120 150.00 150.00",
                              "deleted -150.00 0.00",      "restored 150.00 150.00",
                              "posted Admin 15 15.00 165.00"};
        QTest::newRow("the whole history") << "" << "" << "" << "165.00" << "0.00" << all << "165.00" << true;
        QTest::newRow("a period between")
            << "" << "2026-10-01" << "2026-11-05" << "165.00" << "75.00" << all.mid(2, 3) << "0.00" << true;
        QTest::newRow("a period with no change")
            << "" << "2026-09-20" << "2026-10-01" << "165.00" << "75.00" << QStringList{} << "75.00" << true;
        QTest::newRow("a period ending now") << "" << "2026-12-01" << "" << "165.00" << "150.00"
                                             << all.mid(8) << "165.00" << true;
        // A damaged line outside the period costs nothing: the next line
        // tells what stood before it.
        QTest::newRow("damage before the period")
            << "EARLY" << "2026-10-01" << "" << "165.00" << "75.00" << all.mid(2) << "165.00" << true;
        // Within the period it is named, and the balance across it comes
        // from the line after it, never from a guess about it.
        QTest::newRow("damage within the period")
            << "LATE" << "2026-10-01" << "2026-11-05" << "165.00" << "75.00"
            << QStringList{all.at(2), all.at(3), "unvouched 90.00", all.at(4)} << "0.00" << false;
        QTest::newRow("damage at the period's end")
            << "LATE" << "2026-10-01" << "2026-10-25" << "165.00" << "75.00"
            << QStringList{all.at(2), all.at(3), "unvouched 90.00"} << "90.00" << false;
        QTest::newRow("a period older than the history")
            << "" << "2026-08-01" << "2026-09-01" << "165.00" << "?"
            << QStringList{"unvouched 0.00", all.at(0)} << "0.00" << false;
        // The file and the history's last word disagree: a change the
        // history does not tell of.
        QTest::newRow("a file that disagrees") << "" << "2026-12-01" << "" << "170.00" << "150.00"
                                               << QStringList{all.at(8), "unvouched 170.00"} << "170.00"
                                               << false;
        QTest::newRow("a deleted account") << "" << "2026-11-11" << "2026-11-15" << "165.00" << "150.00"
                                           << all.mid(6, 1) << "0.00" << true;
    }

    void statement()
    {
        QFETCH(QString, damage);
        QFETCH(QString, since);
        QFETCH(QString, until);
        QFETCH(QString, file);
        QFETCH(QString, opening);
        QFETCH(QStringList, rows);
        QFETCH(QString, closing);
        QFETCH(bool, whole);
        const QString client = QStringLiteral("Acme");
        const Statement statement =
            BuildStatement(LedgerOf(damage, &client), "Acme", Day(since.toLatin1().constData()),
                           Day(until.toLatin1().constData()),
                           file.isEmpty() ? std::nullopt : std::optional(Amount(file.toLatin1())));
        QCOMPARE(Cell(statement.opening), opening);
        QStringList got;
        for (const StatementRow& row : statement.rows)
            got << RowText(row);
        QCOMPARE(got, rows);
        QCOMPARE(Cell(statement.closing), closing);
        QCOMPARE(statement.Whole(), whole);
        if (whole) {
            // Opening balance plus the changes is the closing balance.
            Money sum = *statement.opening;
            for (const StatementRow& row : statement.rows)
                sum = *AddMoney(sum, *row.change);
            QCOMPARE(sum, *statement.closing);
        }
    }

    // Every account at the end of a date, and its charges by age then:
    // "client balance 0-30 31-60 61-90 over-90 undated" for each.
    void atADate_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("at");
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<QString>("total");

        QTest::newRow("before the history") << "" << "2026-08-31"
                                            << QStringList{"Acme ?", "Beta ?"} << "?";
        QTest::newRow("a posting a month old")
            << "" << "2026-10-31"
            << QStringList{"Acme 90.00 15.00 75.00 0.00 0.00 0.00", "Beta 60.00 0.00 60.00 0.00 0.00 0.00"}
            << "150.00";
        // Deleted on the 12th, restored on the 20th.
        QTest::newRow("a deleted account is gone")
            << "" << "2026-11-15" << QStringList{"Beta 60.00 0.00 60.00 0.00 0.00 0.00"} << "60.00";
        // Charges brought back by a restore are dated under the account
        // they came from.
        QTest::newRow("now") << "" << "2026-12-31"
                             << QStringList{"Acme 165.00 15.00 0.00 0.00 0.00 150.00",
                                            "Beta 60.00 0.00 0.00 0.00 60.00 0.00"}
                             << "225.00";
        // Charges to date vouched for by the line after a damaged one;
        // their dates from before it are not.
        QTest::newRow("after a damaged line")
            << "LATE" << "2026-10-28"
            << QStringList{"Acme 90.00 0.00 0.00 0.00 0.00 90.00", "Beta 60.00 0.00 0.00 0.00 0.00 60.00"}
            << "?";
    }

    void atADate()
    {
        QFETCH(QString, damage);
        QFETCH(QString, at);
        QFETCH(QStringList, accounts);
        QFETCH(QString, total);
        const std::vector<LedgerLine> lines = LedgerOf(damage, nullptr).lines;
        const LedgerIndex index(lines);
        const qint64 day = *Day(at.toLatin1().constData());
        const std::size_t point = PeriodEnd(lines, day, 0);
        const std::vector<AccountNow> now{{"Acme", Amount("165.00")}, {"Beta", Amount("60.00")}};
        QStringList got;
        for (const BalanceAt& balance : BalancesAt(index, now, point))
            got << AgedText(balance.client,
                            AgeCharges(index, balance.client, point, balance.charges, day));
        QCOMPARE(got, accounts);
        QCOMPARE(Cell(TotalAt(lines, point)), total);
    }

    // Aging read a month at a time, keeping no line, against aging over the
    // whole ledger: the same accounts, balances and bands at every date the
    // history's lines fall on either side of; or, where it cannot keep to
    // the whole ledger's answer without the lines, nothing.
    void agingAsRead_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("read");

        QTest::newRow("sound") << "" << QByteArray() << true;
        QTest::newRow("damaged early") << "EARLY" << kDamaged << true;
        QTest::newRow("damaged late") << "LATE" << kDamaged << true;
        // Cura's second posting does not follow from its first: its charges
        // are dated back to it and no further.
        QTest::newRow("charges that disagree")
            << "LATE"
            << QByteArray("2026-10-26T10:00:00+01:00,add-client,Cura,,,,0.00,150.00\r\n"
                          "2026-10-26T11:00:00+01:00,post,Cura,Admin,5,3.00,3.00,153.00\r\n"
                          "2026-10-27T10:00:00+01:00,post,Cura,Admin,5,1.00,2.00,152.00\r\n"
                          "2026-10-28T10:00:00+01:00,post,Cura,Admin,5,3.00,5.00,155.00\r\n")
            << true;
        QTest::newRow("a client only the history names")
            << "EARLY" << QByteArray("2026-09-15T11:00:00+02:00,add-client,Gone,,,,0.00,75.00\r\n")
            << true;
        // Added after a damaged line: at a date before them both it may have
        // stood, shown as not known.
        QTest::newRow("a client added after a damaged line")
            << "EARLY" << kDamaged + "2026-09-15T11:00:00+02:00,add-client,Gone,,,,0.00,75.00\r\n"
            << true;
        QTest::newRow("a repair and an imported charge")
            << "LATE"
            << QByteArray("2026-10-26T10:00:00+01:00,repair,Beta,,,2.00,62.00,152.00\r\n"
                          "2026-10-27T10:00:00+01:00,post,Beta,Design,5,8.00,70.00,160.00,"
                          "2026-07-01T10:00:00+02:00\r\n")
            << true;
        // A line dated back among the earlier ones: which lines fall within
        // a period is known only once every line is read.
        QTest::newRow("a line out of date order")
            << "LATE" << QByteArray("2026-09-20T10:00:00+02:00,post,Beta,Admin,5,5.00,65.00,155.00\r\n")
            << false;
        // Changes whose sizes sum beyond Money's range: a sum the walk back
        // makes may leave it, and where it stops depends on the order.
        QTest::newRow("changes beyond Money's range")
            << "LATE"
            << QByteArray("2026-10-26T10:00:00+01:00,post,Beta,Admin,5,900000000000000.00,"
                          "900000000000060.00,900000000000150.00\r\n"
                          "2026-10-27T10:00:00+01:00,post,Beta,Admin,5,-900000000000000.00,60.00,"
                          "150.00\r\n")
            << false;
    }

    void agingAsRead()
    {
        QFETCH(QString, where);
        QFETCH(QByteArray, line);
        QFETCH(bool, read);
        const ViewedHistory history = HistoryOf(where, line);
        const std::vector<LedgerLine> lines = ReadLedger(history, nullptr).lines;
        const LedgerIndex index(lines);
        const std::vector<AccountNow> now{{"Acme", Amount("165.00")}, {"Beta", Amount("60.00")},
                                          {"Cura", Amount("5.00")}};
        std::vector<std::optional<qint64>> ends{std::nullopt};
        for (const LedgerLine& sound : lines)
            if (!sound.damaged)
                ends.insert(ends.end(), {sound.julianDay - 1, sound.julianDay});
        bool readAll = true;
        for (const std::optional<qint64>& until : ends) {
            const qint64 atDay = until ? *until : *Day("2027-01-15");
            AgingReader reader(until, atDay);
            for (const ViewedHistoryMonth& month : history.months)
                reader.Add(month);
            const std::optional<std::vector<AgedAccount>> aged = reader.Finish(now);
            readAll &= aged.has_value();
            if (!aged)
                continue;
            const std::size_t point = until ? PeriodEnd(lines, until, 0) : lines.size();
            std::vector<BalanceAt> balances;
            if (until)
                balances = BalancesAt(index, now, point);
            else
                for (const AccountNow& account : now)
                    balances.push_back({account.client, account.charges});
            QStringList expected, got;
            for (const BalanceAt& balance : balances)
                expected << AgedText(balance.client,
                                     AgeCharges(index, balance.client, point, balance.charges, atDay));
            for (const AgedAccount& account : *aged)
                got << AgedText(account.client, account.aged);
            QCOMPARE(got, expected);
        }
        QCOMPARE(readAll, read);
    }

    void ageBands()
    {
        const std::pair<qint64, int> cases[] = {{-3, 0}, {0, 0},  {30, 0}, {31, 1},
                                                {60, 1}, {61, 2}, {90, 2}, {91, 3}};
        for (const auto& [days, band] : cases)
            QCOMPARE(AgeBand(days), band);
    }
};

FENDREL_TEST(AccountReportsTest)
#include "account_reports_test.moc"
