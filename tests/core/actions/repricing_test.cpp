// Recalculation's arithmetic with no files written: one record's charge, an
// account file charged again at the staff folder's rates, and the sum of the
// accounts' headers, each refusing a result outside Money's range instead of
// wrapping.

#include "core/actions/rate_book.h"
#include "core/actions/repricing.h"
#include "core/values/layouts.h"

#include "support/test_files.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

namespace {

// Money's stored form of a unit count. The same eight bytes serve as a rate file's whole content
// and as an account's header.
QByteArray Units(qint64 units)
{
    return EncodeMoney(Money::FromUnits(units));
}

// One charge record's bytes: the name, then the minutes and the charge, both given as Money units.
QByteArray Record(const QString& name, qint64 minutes, qint64 amount)
{
    return *EncodeChargeRecord(ChargeRecord{name, Money::FromUnits(minutes), Money::FromUnits(amount)});
}

// An account file is the header value followed by the records back to back, with nothing between
// them.
QByteArray Account(qint64 header, const QByteArrayList& records)
{
    return Units(header) + records.join();
}

// Money counts ten-thousandths, and minutes are stored as Money too, so one minute is 10000 units,
// the same as one whole currency unit. Rates are per hour, as the rows show: 75.00 for 30 minutes
// charges 37.50.
constexpr qint64 kMinute = 10000;
constexpr qint64 kWhole = 10000;
// The two ends of Money's range, for the rows whose result must be refused instead of wrapping.
constexpr qint64 kLargest = std::numeric_limits<qint64>::max();
constexpr qint64 kSmallest = std::numeric_limits<qint64>::min();

} // namespace

class RepricingTest : public QObject {
    Q_OBJECT
private:
    // Made once for the whole class. initTestCase fills Staff/, and sumOfHeaders_data adds its
    // account files to Clients/ while its rows are being built.
    QTemporaryDir dir;
    QString Folder(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }

private slots:
    // Hourly rates: Lee 60.00, Kim 75.00, Zero nothing, and Max the largest Money there is. Every
    // repriceAccount row reads these files.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(QDir().mkpath(Folder(QStringLiteral("Staff/"))));
        QVERIFY(QDir().mkpath(Folder(QStringLiteral("Clients/"))));
        WriteFileBytes(Folder(QStringLiteral("Staff/Lee.dat")), Units(60 * kWhole));
        WriteFileBytes(Folder(QStringLiteral("Staff/Kim.dat")), Units(75 * kWhole));
        WriteFileBytes(Folder(QStringLiteral("Staff/Zero.dat")), Units(0));
        WriteFileBytes(Folder(QStringLiteral("Staff/Max.dat")), Units(kLargest));
    }

    void recordCharge_data()
    {
        QTest::addColumn<qint64>("rate");
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<qint64>("charge");
        QTest::newRow("75.00 for 30 minutes") << 75 * kWhole << 30 * kMinute << true << Q_INT64_C(375000);
        // 100.00 an hour for one minute is 1.6666... It is cut to 1.66, where rounding to cents
        // would give 1.67.
        QTest::newRow("cut to cents, not rounded") << 100 * kWhole << kMinute << true << Q_INT64_C(16600);
        // 0.5999 for a minute is 0.0099983: 0.0100 to the nearest 1/10000,
        // then a whole cent.
        QTest::newRow("nearest 1/10000 before the cut") << Q_INT64_C(5999) << kMinute << true << Q_INT64_C(100);
        // 1.1939 x 0.5 is 0.59695, which is 0.5970 to the nearest 1/10000: a cent.
        QTest::newRow("product to the nearest 1/10000") << Q_INT64_C(11939) << kMinute / 2 << true << Q_INT64_C(100);
        // 60.00 an hour for half a minute is 0.50, which is 5000 units.
        QTest::newRow("half a minute") << 60 * kWhole << kMinute / 2 << true << Q_INT64_C(5000);
        // -1.6666... becomes -1.66, so the cut goes toward zero and not downward.
        QTest::newRow("negative time cut toward zero") << 100 * kWhole << -kMinute << true << Q_INT64_C(-16600);
        QTest::newRow("zero rate") << Q_INT64_C(0) << 90 * kMinute << true << Q_INT64_C(0);
        // 100,000,000.00 for 10,000 minutes: a product beyond 64 bits that fits once divided.
        QTest::newRow("wide product that fits") << Q_INT64_C(1000000000000) << Q_INT64_C(100000000) << true
                                                << Q_INT64_C(166666666666600);
        // The largest Money over sixty is 153722867280912930.1 units. Cut to whole cents, it drops
        // to ...900.
        QTest::newRow("largest rate for a minute") << kLargest << kMinute << true
                                                   << Q_INT64_C(153722867280912900);
        // The cut toward zero on the negative side: -153722867280912930.1 becomes ...900, not
        // -153722867280913000.
        QTest::newRow("smallest rate for a minute") << kSmallest << kMinute << true
                                                    << Q_INT64_C(-153722867280912900);
        // Refused, although a thirtieth of the largest rate would fit. Together with the
        // wide-product row, this shows the refusal comes from the rate times the minutes leaving
        // Money's range before the division by sixty.
        QTest::newRow("largest rate for two minutes") << kLargest << 2 * kMinute << false << Q_INT64_C(0);
        QTest::newRow("smallest rate for two minutes") << kSmallest << 2 * kMinute << false << Q_INT64_C(0);
    }
    // Where a row says the charge cannot fit, only the absence of a result is compared.
    void recordCharge()
    {
        QFETCH(qint64, rate);
        QFETCH(qint64, minutes);
        QFETCH(bool, fits);
        QFETCH(qint64, charge);
        const std::optional<Money> got = RecordCharge(Money::FromUnits(rate), Money::FromUnits(minutes));
        QCOMPARE(got.has_value(), fits);
        if (fits)
            QCOMPARE(got->units, charge);
    }

    void repriceAccount_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<QByteArray>("repriced");
        QTest::addColumn<qint64>("sum");
        // Lee at 60.00 an hour for 30 minutes is charged 30.00 again, whatever charge the record
        // held before.
        const QByteArray lee = Record(QStringLiteral("Lee"), 30 * kMinute, 1 * kWhole);
        const QByteArray leeRepriced = Record(QStringLiteral("Lee"), 30 * kMinute, 30 * kWhole);
        // No Nobody.dat exists, so this record's 12.34 stands unchanged.
        const QByteArray nobody = Record(QStringLiteral("Nobody"), 45 * kMinute, 123400);
        // The old header, 999 units, gives way to the sum of the records' new charges.
        QTest::newRow("known rate") << Account(999, {lee}) << true << Account(30 * kWhole, {leeRepriced})
                                    << 30 * kWhole;
        QTest::newRow("unknown rate keeps its charge") << Account(0, {nobody}) << true
                                                       << Account(123400, {nobody}) << Q_INT64_C(123400);
        // The charges are 30.00 for Lee, 12.34 kept for Nobody, 75.00 for Kim's hour and 1.00 for
        // lee's minute, which finds Lee.dat despite the letter case. That makes 118.34 in the
        // header, in place of 0.0005.
        QTest::newRow("several rates")
            << Account(5, {lee, nobody, Record(QStringLiteral("Kim"), 60 * kMinute, 0),
                           Record(QStringLiteral("lee"), kMinute, 7 * kWhole)})
            << true
            << Account(1183400, {leeRepriced, nobody, Record(QStringLiteral("Kim"), 60 * kMinute, 75 * kWhole),
                                 Record(QStringLiteral("lee"), kMinute, kWhole)})
            << Q_INT64_C(1183400);
        QTest::newRow("zero rate wipes the charge")
            << Account(5 * kWhole, {Record(QStringLiteral("Zero"), 30 * kMinute, 5 * kWhole)}) << true
            << Account(0, {Record(QStringLiteral("Zero"), 30 * kMinute, 0)}) << Q_INT64_C(0);
        // A negative charge with no rate behind it is kept and subtracted: 30.00 - 5.00 = 25.00.
        QTest::newRow("negative charge in the sum")
            << Account(0, {lee, Record(QStringLiteral("Nobody"), 0, -5 * kWhole)}) << true
            << Account(25 * kWhole, {leeRepriced, Record(QStringLiteral("Nobody"), 0, -5 * kWhole)})
            << 25 * kWhole;
        // A record cut one byte short keeps its bytes and counts nothing, even
        // where its name has a rate.
        const QByteArray cut = Record(QStringLiteral("Kim"), 60 * kMinute, 3 * kWhole).chopped(1);
        // The short tail stays, unchanged, as the last bytes of the result, and the header counts
        // only the whole record.
        QTest::newRow("cut record") << Account(0, {lee}) + cut << true << Account(30 * kWhole, {leeRepriced}) + cut
                                    << 30 * kWhole;
        // With no records, the header becomes their sum, which is 0.
        QTest::newRow("header only") << Account(5 * kWhole, {}) << true << Account(0, {}) << Q_INT64_C(0);
        // Too short to hold a header, so the content comes back byte for byte and counts 0.
        QTest::newRow("shorter than a header") << QByteArray("\x01\x02\x03", 3) << true
                                               << QByteArray("\x01\x02\x03", 3) << Q_INT64_C(0);
        QTest::newRow("empty file") << QByteArray() << true << QByteArray() << Q_INT64_C(0);
        // Max for two minutes leaves the range, so the whole account is refused and the repriced
        // column is never looked at.
        QTest::newRow("charge leaves range")
            << Account(0, {Record(QStringLiteral("Max"), 2 * kMinute, 0)}) << false << QByteArray() << Q_INT64_C(0);
        // Each charge is kept as it is, but together they come to the largest value plus one.
        QTest::newRow("sum leaves range")
            << Account(0, {Record(QStringLiteral("Nobody"), 0, kLargest / 2 + 1),
                           Record(QStringLiteral("Nobody"), 0, kLargest / 2 + 1)})
            << false << QByteArray() << Q_INT64_C(0);
    }
    void repriceAccount()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, fits);
        QFETCH(QByteArray, repriced);
        QFETCH(qint64, sum);
        // A fresh RateBook for each row, so no rate remembered from an earlier row can answer for
        // this one.
        RateBook rates(Folder(QStringLiteral("Staff/")));
        const std::optional<RepricedAccount> got = RepriceAccount(content, rates);
        QCOMPARE(got.has_value(), fits);
        if (!fits)
            return;
        // Compared as spaced hex, so a mismatch shows which byte differs.
        QCOMPARE(got->content.toHex(' '), repriced.toHex(' '));
        QCOMPARE(got->sum.units, sum);
    }

    void sumOfHeaders_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<qint64>("sum");
        // The files are written while the rows are built, into the folder the class shares. Each
        // name in the rows below is read from here.
        const QString clients = Folder(QStringLiteral("Clients/"));
        // Only headers count: a.dat's record would make the sum 9,999.00 more.
        WriteFileBytes(clients + QStringLiteral("a.dat"),
                 Account(100 * kWhole, {Record(QStringLiteral("Lee"), kMinute, 9999 * kWhole)}));
        WriteFileBytes(clients + QStringLiteral("b.dat"), Account(-30 * kWhole, {}));
        // Seven bytes, one short of a header.
        WriteFileBytes(clients + QStringLiteral("short.dat"), QByteArray("\x01\x02\x03\x04\x05\x06\x07", 7));
        WriteFileBytes(clients + QStringLiteral("empty.dat"), QByteArray());
        // Half the range plus one unit, so two of these together come to the largest value plus
        // one.
        WriteFileBytes(clients + QStringLiteral("big.dat"), Units(kLargest / 2 + 1));
        // Names are split on blanks, so a row may list one file twice and have its header counted
        // twice.
        const auto files = [](const char* names) { return QString::fromLatin1(names).split(u' ', Qt::SkipEmptyParts); };
        QTest::newRow("headers added") << files("a.dat b.dat") << true << 70 * kWhole;
        QTest::newRow("short and empty count 0") << files("a.dat short.dat empty.dat") << true << 100 * kWhole;
        // gone.dat is never written.
        QTest::newRow("missing counts nothing") << files("a.dat gone.dat") << true << 100 * kWhole;
        QTest::newRow("no files") << QStringList() << true << Q_INT64_C(0);
        // The same file listed twice: its header is added once for each listing.
        QTest::newRow("sum leaves range") << files("big.dat big.dat") << false << Q_INT64_C(0);
        // big + b + big is the largest value + 1 - 300000 = 9223372036854475808. The 30.00 that
        // b.dat takes off brings the sum just inside the range.
        QTest::newRow("at the edge") << files("big.dat b.dat big.dat") << true
                                     << Q_INT64_C(9223372036854475808);
    }
    void sumOfHeaders()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, fits);
        QFETCH(qint64, sum);
        const std::optional<Money> got = SumOfHeaders(Folder(QStringLiteral("Clients/")), files);
        QCOMPARE(got.has_value(), fits);
        if (fits)
            QCOMPARE(got->units, sum);
    }
};

FENDREL_TEST(RepricingTest)
#include "repricing_test.moc"
