// The plain recalculation: what every kind of account and rate file becomes,
// the charge of one record, record names that must never reach a path, and
// the start after a run stopped under the program's previous version.

#include "core/actions/recalculation.h"
#include "core/actions/recovery.h"
#include "core/disk/data_file.h"
#include "core/journal/journal.h"
#include "core/values/layouts.h"

#include "recalc_fixture.h"
#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

// One table row: the staff and clients maps are written into fresh folders before the run, and
// every later field is an expectation checked against the result and the files afterwards.
struct Case {
    QString name;
    QMap<QString, QByteArray> staff;   // file name -> bytes, before
    QMap<QString, QByteArray> clients; // before
    // A client file missing from this map is expected to keep its bytes exactly, because the check
    // reads it with value(key, before).
    QMap<QString, QByteArray> changed; // the client files that change, after
    QStringList staffAfter;            // the staff folder's files afterwards
    // Both the returned total and the bytes Tot.dat must hold afterwards.
    qint64 totalCents = 0;
    QString clientName;                // the client name box
    // nullopt expects no bill for the name box; a value expects that bill in cents.
    std::optional<qint64> clientNameBillCents;
};

// QByteArray(const char*) copies only up to the first zero byte, so a literal's trailing \x00 is
// not part of the result.
QByteArray Bytes(const char* text)
{
    return QByteArray(text);
}

QList<Case> Cases()
{
    QList<Case> cases;
    // With no accounts the total is 0 and Tot.dat is rewritten as 0; the rate file stays and no
    // history appears because nothing changed.
    cases.append({"empty clients folder", {{"Design.dat", MoneyBytes(7500)}}, {}, {},
                  {"Design.dat"}, 0, "", std::nullopt});
    // An account with a header and no records is corrected from 12.34 to 0, and the name box
    // "Acme" reports that corrected 0 bill.
    cases.append({"header only", {}, {{"Acme.dat", Account(1234)}}, {{"Acme.dat", Account(0)}},
                  {}, 0, "Acme", 0});
    // 60.00 became 90.00: 30 minutes go from 30.00 to 45.00; Bolt's rate is gone.
    cases.append({"changed rate",
                  {{"Design.dat", MoneyBytes(9000)}},
                  {{"Acme.dat", Account(3000, {Record("Design", 30, 3000)})},
                   {"Bolt.dat", Account(500, {Record("Old", 10, 500)})}},
                  {{"Acme.dat", Account(4500, {Record("Design", 30, 4500)})}},
                  {"Design.dat"}, 5000, "Acme", 4500});
    // Records whose rate file is missing keep their charges, 1234 + 1 = 1235, and only the header
    // is corrected from 999.
    cases.append({"deleted rate keeps its charge", {},
                  {{"Acme.dat", Account(999, {Record("Gone", 45, 1234), Record("Gone", 5, 1)})}},
                  {{"Acme.dat", Account(1235, {Record("Gone", 45, 1234), Record("Gone", 5, 1)})}},
                  {}, 1235, "", std::nullopt});
    // The empty rate file is removed from Staff, but the record that names it keeps its 1234
    // charge; the header already matches, so no history is made.
    cases.append({"empty rate file deleted", {{"Gone.dat", QByteArray()}, {"Kept.dat", MoneyBytes(100)}},
                  {{"Acme.dat", Account(1234, {Record("Gone", 45, 1234)})}}, {},
                  {"Kept.dat"}, 1234, "", std::nullopt});
    // The 90-minute record at 75.00 an hour becomes 75.00 × 90 / 60 = 112.50; with the 75.00
    // record the header goes from 0.01 to 187.50.
    cases.append({"header out of line",
                  {{"Design.dat", MoneyBytes(7500)}},
                  {{"Acme.dat", Account(1, {Record("Design", 60, 7500), Record("Design", 90, 0)})}},
                  {{"Acme.dat", Account(18750, {Record("Design", 60, 7500), Record("Design", 90, 11250)})}},
                  {"Design.dat"}, 18750, "", std::nullopt});
    // Files are counted whatever their extension, and the client name is the file name without it,
    // so the box "notes" gets the 60.00 bill.
    cases.append({"another extension counts", {{"Design.dat", MoneyBytes(6000)}},
                  {{"notes.txt", Account(0, {Record("Design", 60, 1)})}},
                  {{"notes.txt", Account(6000, {Record("Design", 60, 6000)})}},
                  {"Design.dat"}, 6000, "notes", 6000});
    // The name box is compared exactly: "acme" is not Acme's.
    cases.append({"rate found whatever its letter case", {{"DESIGN.dat", MoneyBytes(6000)}},
                  {{"Acme.dat", Account(0, {Record("Design", 30, 1)})}},
                  {{"Acme.dat", Account(3000, {Record("Design", 30, 3000)})}},
                  {"DESIGN.dat"}, 3000, "acme", std::nullopt});
    // The exact name wins; a name that two files match without regard to case has no rate.
    cases.append({"names differing only in case",
                  {{"Design.dat", MoneyBytes(6000)}, {"DESIGN.dat", MoneyBytes(12000)}},
                  {{"Acme.dat", Account(0, {Record("Design", 30, 1), Record("DESIGN", 30, 1),
                                            Record("design", 30, 7)})}},
                  {{"Acme.dat", Account(9007, {Record("Design", 30, 3000), Record("DESIGN", 30, 6000),
                                               Record("design", 30, 7)})}},
                  {"DESIGN.dat", "Design.dat"}, 9007, "", std::nullopt});
    // The trailing five bytes are too few for a record, are left after the rewritten record, and
    // add nothing to the 75.00.
    cases.append({"partial record kept as it is", {{"Design.dat", MoneyBytes(7500)}},
                  {{"Acme.dat", Account(0, {Record("Design", 60, 1)}) + Bytes("Desig")}},
                  {{"Acme.dat", Account(7500, {Record("Design", 60, 7500)}) + Bytes("Desig")}},
                  {"Design.dat"}, 7500, "Acme", 7500});
    // Too short for a header: untouched and counted 0; a four-letter name has
    // no client name, so the empty name box matches nothing.
    cases.append({"file shorter than a header", {},
                  {{"Tiny.dat", Bytes("\x01\x02\x03")}, {"abcd", Account(250)}},
                  {{"abcd", Account(0)}}, {}, 0, "", std::nullopt});
    // Bytes() stops at the zero byte, so Odd.dat holds fewer bytes than a rate: the file stays and
    // the record keeps its 4.00.
    cases.append({"rate file too short for a rate", {{"Odd.dat", Bytes("\x10\x27\x00")}},
                  {{"Acme.dat", Account(400, {Record("Odd", 60, 400)})}}, {},
                  {"Odd.dat"}, 400, "", std::nullopt});
    return cases;
}

// A temporary data folder with empty Clients and Staff subfolders and a Tot.dat of zero.
class Folders {
public:
    Folders()
    {
        QDir().mkpath(office.clients());
        QDir().mkpath(office.staff());
        // Tot.dat exists before every run, so a test sees it rewritten rather than created.
        WriteTotal(Money{});
    }
    void WriteTotal(Money total) const
    {
        QFile file(office.data + QStringLiteral("Tot.dat"));
        // If the open fails, nothing is written and no error is raised.
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(EncodeMoney(total));
    }
    DataFolders Paths() const { return DataFoldersIn(office.data); }
    // Declared before office so that dir is constructed first; office's initializer reads
    // dir.path().
    QTemporaryDir dir;
    Office office{dir.path() + QStringLiteral("/data/")};
};

} // namespace

class RecalculationTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls cleanup after every row of every test function.
    void cleanup() { CloseAllSlots(); }

    // Rows carry only an index into Cases(); the test builds the table again and picks its row.
    void editCases_data()
    {
        QTest::addColumn<int>("index");
        const QList<Case> cases = Cases();
        for (int i = 0; i < cases.size(); ++i)
            QTest::newRow(qPrintable(cases[i].name)) << i;
    }
    void editCases()
    {
        QFETCH(int, index);
        const Case c = Cases().at(index);
        Folders folders;
        for (auto it = c.staff.begin(); it != c.staff.end(); ++it)
            folders.office.Rate(it.key(), it.value());
        for (auto it = c.clients.begin(); it != c.clients.end(); ++it)
            folders.office.Client(it.key(), it.value());
        // Watches the Staff folder so that a rate file created and removed during the run still
        // shows up in Created().
        CreationWatch watch({folders.office.staff()});
        // Without a working watch, the empty Created() checked at the end would prove nothing.
        QVERIFY(watch.Watching());

        // Client files are listed the same way the program lists them, and an unreadable folder
        // yields an empty list.
        const Recalculation result = RecalculateBills(
            folders.Paths(), ListDataFiles(folders.office.clients(), UnreadableFolder::ListsNothing),
            c.clientName, QDateTime::currentDateTime());

        QCOMPARE(result.total, Cents(c.totalCents));
        QCOMPARE(FileBytes(folders.office.data + QStringLiteral("Tot.dat")),
                 MoneyBytes(c.totalCents));
        // Every listed file counts as a client, including ones too short for a header.
        QCOMPARE(result.clients.size(), std::size_t(c.clients.size()));
        if (c.clientNameBillCents)
            QCOMPARE(result.clientNameBill, std::optional<Money>(Cents(*c.clientNameBillCents)));
        else
            QVERIFY(!result.clientNameBill);
        for (auto it = c.clients.begin(); it != c.clients.end(); ++it)
            QCOMPARE(folders.office.ClientBytes(it.key()), c.changed.value(it.key(), it.value()));
        // Nothing left behind, no rate file made even for a moment; the
        // history only when an account changed.
        const QDir::Filters everything =
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        // Any leftover temporary or extra file in Clients would raise this count.
        QCOMPARE(QDir(folders.office.clients()).entryList(everything).size(), c.clients.size());
        QCOMPARE(QDir(folders.office.staff()).entryList(everything, QDir::Name), c.staffAfter);
        QStringList dataFolder{QStringLiteral("Clients"), QStringLiteral("Staff"),
                               QStringLiteral("Tot.dat")};
        // The history folder appears only when some account changed; its leading dot sorts it
        // before "Clients".
        if (!c.changed.isEmpty())
            dataFolder.prepend(QStringLiteral(".history"));
        QCOMPARE(QDir(folders.office.data).entryList(everything, QDir::Name), dataFolder);
        QCOMPARE(watch.Created(), QStringList());
    }

    // Amounts are in units of 1/100 cent, so 10000 units is 1.00 or one minute; the charge is rate
    // × minutes / 60, cut to whole cents.
    void recordCharge_data()
    {
        QTest::addColumn<qint64>("rateUnits");
        QTest::addColumn<qint64>("minutesUnits");
        QTest::addColumn<qint64>("chargeUnits");
        QTest::addColumn<bool>("fits");
        // 100.00 / 60 = 1.666… is cut to 1.66.
        QTest::newRow("100.00 for 1 minute is cut") << qint64(1000000) << qint64(10000) << qint64(16600) << true;
        QTest::newRow("50.00 for 7 minutes") << qint64(500000) << qint64(70000) << qint64(58300) << true;
        QTest::newRow("75.00 for 20 minutes") << qint64(750000) << qint64(200000) << qint64(250000) << true;
        QTest::newRow("90.00 for 30 minutes") << qint64(900000) << qint64(300000) << qint64(450000) << true;
        // Minutes the program never writes: the Money product, then the rule.
        QTest::newRow("half a minute at 60.00") << qint64(600000) << qint64(5000) << qint64(5000) << true;
        // −30 minutes at 60.00 gives −30.00.
        QTest::newRow("negative minutes") << qint64(600000) << qint64(-300000) << qint64(-300000) << true;
        // A rate x minutes beyond 64 bits whose charge still fits: 100,000,000.00
        // for 10,000 minutes.
        QTest::newRow("product beyond 64 bits") << qint64(1000000000000) << qint64(100000000)
                                                << qint64(166666666666600) << true;
        // The cut goes toward zero: −16,666,666,666.666… becomes −…666.66, not −…666.67.
        QTest::newRow("negative product beyond 64 bits") << qint64(-1000000000000) << qint64(100000000)
                                                         << qint64(-166666666666600) << true;
        // The final charge, about INT64_MAX / 30 units, would fit, yet no charge is expected: rate
        // × 2 minutes is 2 × INT64_MAX units, which is beyond Money.
        QTest::newRow("beyond Money") << qint64(INT64_MAX) << qint64(20000) << qint64(0) << false;
    }
    void recordCharge()
    {
        QFETCH(qint64, rateUnits);
        QFETCH(qint64, minutesUnits);
        QFETCH(qint64, chargeUnits);
        QFETCH(bool, fits);
        const std::optional<Money> charge =
            RecordCharge(Money::FromUnits(rateUnits), Money::FromUnits(minutesUnits));
        if (!fits)
            QVERIFY(!charge);
        else
            QCOMPARE(charge, std::optional<Money>(Money::FromUnits(chargeUnits)));
    }

    // Rate files reachable through a record name alone would change charges or files; every name
    // below must find no rate and keep its 1.11.
    void recordNamesNeverReachAPath()
    {
        // Outside the data folder: a rate, an empty file (the old way deleted
        // it) and the place of a missing one (the old way made and deleted it).
        QTemporaryDir root;
        const QString outside = root.path() + QStringLiteral("/outside/");
        const QString data = root.path() + QStringLiteral("/data/");
        QVERIFY(QDir().mkpath(outside) && QDir().mkpath(data + QStringLiteral("Clients"))
                && QDir().mkpath(data + QStringLiteral("Staff/sub")));
        const Office office{data};
        WriteFileBytes(outside + QStringLiteral("x.dat"), MoneyBytes(100000));
        WriteFileBytes(outside + QStringLiteral("y.dat"), QByteArray());
        // Tot.dat already right: nothing in the tree is to change.
        WriteFileBytes(data + QStringLiteral("Tot.dat"), MoneyBytes(111 * 12 + 7500));
        office.Rate(QStringLiteral("Design.dat"), MoneyBytes(7500));
        // These two exist in Staff at 1000.00; a record that reached either of them would change
        // Acme's charge.
        office.Rate(QStringLiteral(".hidden.dat"), MoneyBytes(100000));
        office.Rate(QStringLiteral("sub/z.dat"), MoneyBytes(100000));
        const QList<QByteArray> names = {
            "../Tot", "../../outside/x", "../../outside/y", "../../outside/new", "sub/z", "..",
            ".", "", ".hidden", "/tmp/x", "..\\Tot", QByteArray("De\0sign", 7)};
        QList<QByteArray> records;
        for (const QByteArray& name : names)
            records.append(Record(name, 60, 111));
        records.append(Record("Design", 60, 7500));
        office.Client(QStringLiteral("Acme.dat"), Account(111 * names.size() + 7500, records));

        const QMap<QString, QByteArray> before = SnapshotOf(root.path());
        CreationWatch watch({outside, office.staff(), office.staff() + QStringLiteral("sub")});
        const Recalculation result =
            RecalculateBills(DataFoldersIn(data),
                             ListDataFiles(office.clients(), UnreadableFolder::ListsNothing),
                             QString(), QDateTime::currentDateTime());

        // Keeps the list's length tied to the 111 × 12 written into Tot.dat.
        QCOMPARE(names.size(), 12);
        QCOMPARE(result.total, Cents(111 * names.size() + 7500));
        QCOMPARE(watch.Created(), QStringList());
        // The snapshot covers outside and data alike, so no file was changed, deleted or created
        // in either.
        QCOMPARE(SnapshotOf(root.path()), before);
    }

    // A start after a kill under the previous version, whose marker stood
    // while it replaced account files one by one: its waiting files go,
    // Tot.dat becomes the sum of the headers as they stand, the marker goes.
    void upgradeAfterAStoppedRun_data()
    {
        QTest::addColumn<bool>("marker");
        QTest::newRow("no marker: nothing done") << false;
        QTest::newRow("marker: Tot.dat from the headers") << true;
    }
    // Acme's header of 10.00 is kept even though its record says 0.07: recovery sums headers,
    // never records.
    void upgradeAfterAStoppedRun()
    {
        QFETCH(bool, marker);
        Folders folders;
        folders.WriteTotal(Cents(5));
        folders.office.Client(QStringLiteral("Acme.dat"), Account(1000, {Record("X", 1, 7)}));
        folders.office.Client(QStringLiteral("Bolt.dat"), Account(250));
        // One byte is shorter than a header and counts 0, so the sum is 10.00 + 2.50 = 12.50.
        folders.office.Client(QStringLiteral("Tiny.dat"), Bytes("\x05"));
        // What a run stopped before its files took their places leaves.
        folders.office.Client(QStringLiteral(".recalc-0.tmp"), Account(777));
        const QString markerPath = folders.office.data + QStringLiteral(".recalculating");
        if (marker)
            WriteFileBytes(markerPath, QByteArray());

        // The marker removes the waiting .tmp file and rewrites Tot.dat; without it, both stay and
        // only the marker check applies.
        RecoverInterruptedChange(folders.office.data);
        QCOMPARE(FileBytes(folders.office.data + QStringLiteral("Tot.dat")),
                 marker ? MoneyBytes(1250) : MoneyBytes(5));
        QVERIFY(!QFile::exists(markerPath));
        QCOMPARE(QFile::exists(folders.office.clients() + QStringLiteral(".recalc-0.tmp")), !marker);
        QCOMPARE(folders.office.ClientBytes(QStringLiteral("Acme.dat")),
                 Account(1000, {Record("X", 1, 7)}));
    }
};

FENDREL_TEST(RecalculationTest)
#include "recalculation_test.moc"
