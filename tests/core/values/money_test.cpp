// Money text, number reading, cutting to cents and the charge rule.

#include "core/values/money.h"

#include "support/test_registry.h"

#include <QtTest>
#include <cmath>

// Lets Money serve as a column type in the data-driven tests below.
Q_DECLARE_METATYPE(Money)

namespace {
// Builds Money from raw units; 10000 units make one whole, as the rows show (50000 is 5.00).
Money U(qint64 units) { return Money::FromUnits(units); }
} // namespace

class MoneyTest : public QObject {
    Q_OBJECT
private slots:
    // FormatMoney always writes two decimals and cuts toward zero, so 5.2570 and -5.2570 give 5.25
    // and -5.25.
    void formatMoney_data()
    {
        QTest::addColumn<Money>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << U(0) << "0.00";
        QTest::newRow("5") << U(50000) << "5.00";
        QTest::newRow("5.5") << U(55000) << "5.50";
        QTest::newRow("5.25") << U(52500) << "5.25";
        QTest::newRow("5.257 cut") << U(52570) << "5.25";
        QTest::newRow("5.2599 cut") << U(52599) << "5.25";
        QTest::newRow("100") << U(1000000) << "100.00";
        QTest::newRow("999999.999") << U(9999999990) << "999999.99";
        QTest::newRow("1234567.8") << U(12345678000) << "1234567.80";
        QTest::newRow("-5") << U(-50000) << "-5.00";
        QTest::newRow("-5.5") << U(-55000) << "-5.50";
        QTest::newRow("-5.257 toward zero") << U(-52570) << "-5.25";
        // Values between -1 and 1 keep a zero before the point.
        QTest::newRow("0.5") << U(5000) << "0.50";
        QTest::newRow("-0.25") << U(-2500) << "-0.25";
        // The sign of a value that cuts to zero cents is kept here, unlike HistoryRecord, which
        // writes 0.00 for the same value.
        QTest::newRow("-0.0001 keeps its sign") << U(-1) << "-0.00";
        // kMoneyMax holds INT64_MAX units, 9223372036854775807, which cut to 922337203685477.58.
        QTest::newRow("largest") << kMoneyMax << "922337203685477.58";
        QTest::newRow("smallest") << kMoneyMin << "-922337203685477.58";
    }
    void formatMoney()
    {
        QFETCH(Money, value);
        QFETCH(QString, text);
        QCOMPARE(FormatMoney(value), text);
        // The history's byte form: the same text, after what the buffer held.
        QByteArray bytes("x,");
        AppendMoneyText(&bytes, value);
        QCOMPARE(bytes, "x," + text.toLatin1());
    }

    // ReadNumber reads a leading number and stops at the first character that cannot continue it,
    // giving 0 when nothing is read; blanks, tabs and line feeds are skipped even between digits,
    // while a carriage return ends the number.
    void readNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::newRow("75") << "75" << 75.0;
        QTest::newRow("75.5") << "75.5" << 75.5;
        QTest::newRow(".5") << ".5" << 0.5;
        QTest::newRow("75.") << "75." << 75.0;
        // A second point ends the number, so 1.2.3 reads as 1.2.
        QTest::newRow("1.2.3") << "1.2.3" << 1.2;
        QTest::newRow("12abc") << "12abc" << 12.0;
        QTest::newRow("blank inside") << "1 2" << 12.0;
        QTest::newRow("tab and line feed") << "\t1\n5" << 15.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("abc") << "abc" << 0.0;
        QTest::newRow("point alone") << "." << 0.0;
        QTest::newRow("minus") << "-3.5" << -3.5;
        QTest::newRow("plus") << "+4" << 4.0;
        QTest::newRow("sign alone") << "-" << 0.0;
        QTest::newRow("exponent E") << "1.5E2" << 150.0;
        // D marks an exponent as E does: 2d-1 is 2 × 10^-1.
        QTest::newRow("exponent D") << "2d-1" << 0.2;
        // An exponent letter with no digits after it is ignored, leaving 7.
        QTest::newRow("exponent without digits") << "7e" << 7.0;
        // A sign counts only at the start or right after an exponent letter; elsewhere it ends the
        // number.
        QTest::newRow("second sign ends") << "12-3" << 12.0;
        QTest::newRow("comma ends") << "1,5" << 1.0;
        QTest::newRow("carriage return ends") << "1\r5" << 1.0;
    }
    void readNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        QCOMPARE(ReadNumber(text), number);
    }

    // Too large an exponent gives infinity with the number's sign; too small a one gives zero.
    void readNumberOverflow()
    {
        QVERIFY(std::isinf(ReadNumber(QStringLiteral("1e999"))));
        QVERIFY(ReadNumber(QStringLiteral("-1e999")) < 0);
        QCOMPARE(ReadNumber(QStringLiteral("1e-999")), 0.0);
    }

    // Conversion rounds to the nearest unit: 1.99999 is 19999.9 units, which becomes 20000.
    void moneyFromDouble_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("units");
        QTest::newRow("75") << 75.0 << qint64(750000);
        QTest::newRow("12.345") << 12.345 << qint64(123450);
        QTest::newRow("1.99999") << 1.99999 << qint64(20000);
        // Exact halves of a unit go to the even neighbour.
        QTest::newRow("312.5 units to even 312") << 0.03125 << qint64(312);
        QTest::newRow("937.5 units to even 938") << 0.09375 << qint64(938);
        QTest::newRow("-312.5 units to even -312") << -0.03125 << qint64(-312);
    }
    void moneyFromDouble()
    {
        QFETCH(double, value);
        QFETCH(qint64, units);
        const std::optional<Money> money = MoneyFromDouble(value);
        QVERIFY(money);
        QCOMPARE(money->units, units);
    }

    // 1e15 is 1e19 units, past INT64_MAX (about 9.22e18), so it gives nullopt, as do infinity and
    // NaN; 9e14 is 9e18 units and fits.
    void moneyFromDoubleOutOfRange()
    {
        QVERIFY(!MoneyFromDouble(1e15));
        QVERIFY(!MoneyFromDouble(-1e15));
        QVERIFY(!MoneyFromDouble(HUGE_VAL));
        QVERIFY(!MoneyFromDouble(std::nan("")));
        QVERIFY(MoneyFromDouble(9e14));
    }

    // CutToCents drops everything below a whole cent, toward zero: 112.5075 becomes 112.50 and
    // -3.999 becomes -3.99.
    void cutToCents_data()
    {
        QTest::addColumn<Money>("value");
        QTest::addColumn<Money>("cut");
        QTest::newRow("112.5075") << U(1125075) << U(1125000);
        QTest::newRow("-3.999") << U(-39990) << U(-39900);
        QTest::newRow("75.129") << U(751290) << U(751200);
        QTest::newRow("whole cents unchanged") << U(123400) << U(123400);
        // INT64_MAX ends in 807 units, so the cut drops 7; INT64_MIN ends in 808 and, cut toward
        // zero, loses 8.
        QTest::newRow("largest") << kMoneyMax << U(INT64_MAX - 7);
        QTest::newRow("smallest") << kMoneyMin << U(INT64_MIN + 8);
    }
    void cutToCents()
    {
        QFETCH(Money, value);
        QFETCH(Money, cut);
        QCOMPARE(CutToCents(value), cut);
    }

    // The charge is the hourly rate times minutes over 60, rounded to a whole unit and then cut to
    // cents: 750000 × 90 / 60 = 1125000, and 1000000 / 60 = 16666.7, which rounds to 16667 and
    // cuts to 16600.
    void chargeFor_data()
    {
        QTest::addColumn<Money>("rate");
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<Money>("charge");
        QTest::newRow("75.00 for 90 min") << U(750000) << qint64(90) << U(1125000);
        QTest::newRow("100.00 for 1 min cuts 1.6667") << U(1000000) << qint64(1) << U(16600);
        QTest::newRow("50.00 for 7 min cuts 5.8333") << U(500000) << qint64(7) << U(58300);
        QTest::newRow("75.00 for 20 min") << U(750000) << qint64(20) << U(250000);
        QTest::newRow("zero rate") << U(0) << qint64(60) << U(0);
        QTest::newRow("0.01 for 1 min") << U(100) << qint64(1) << U(0);
        // Quotients of exactly n.5 units round to the even unit before the cut:
        // 99.5 units become 100 (0.01), 98.5 units become 98 (0.00).
        QTest::newRow("half rounds up to even") << U(5970) << qint64(1) << U(100);
        QTest::newRow("half rounds down to even") << U(5910) << qint64(1) << U(0);
        // 750000 / 60 = 12500 units a minute; times 32767 is 409587500.
        QTest::newRow("largest entry") << U(750000) << qint64(32767) << U(409587500);
        // 9999 × 60 + 99 = 600039 minutes; times 12500 is 7500487500 units.
        QTest::newRow("9999 h 99 min") << U(750000) << qint64(600039) << U(7500487500);
    }
    void chargeFor()
    {
        QFETCH(Money, rate);
        QFETCH(qint64, minutes);
        QFETCH(Money, charge);
        const std::optional<Money> got = ChargeFor(rate, minutes);
        QVERIFY(got);
        QCOMPARE(got->units, charge.units);
    }

    void chargeForOverflow()
    {
        // FromWhole(90000000000) is 9e14 units; times 600039 minutes that is far past INT64_MAX,
        // and ChargeFor gives nullopt.
        QVERIFY(!ChargeFor(Money::FromWhole(900000000000000LL / 10000), 600039));
        QVERIFY(!ChargeFor(kMoneyMax, 2));
    }

    // Text is read as ReadNumber reads it, rounded to a unit, then cut to cents: 12.345 becomes
    // 12.34, while 1.99999 rounds to 20000 units first and stays 2.00.
    void rateFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("units");
        QTest::newRow("75") << "75" << qint64(750000);
        QTest::newRow("0.5") << "0.5" << qint64(5000);
        QTest::newRow("12.345") << "12.345" << qint64(123400);
        QTest::newRow("1.99999") << "1.99999" << qint64(20000);
        QTest::newRow("1.2.3") << "1.2.3" << qint64(12000);
        QTest::newRow("empty") << "" << qint64(0);
    }
    void rateFromText()
    {
        QFETCH(QString, text);
        QFETCH(qint64, units);
        const std::optional<Money> rate = RateFromText(text);
        QVERIFY(rate);
        QCOMPARE(rate->units, units);
    }

    // Text beyond the unit range, or one that reads as infinite, gives nullopt instead of a rate.
    void rateFromTextTooLarge()
    {
        QVERIFY(!RateFromText(QStringLiteral("99999999999999999999")));
        QVERIFY(!RateFromText(QStringLiteral("1e999")));
    }

    // AddMoney and SubtractMoney give nullopt when the result leaves the qint64 range, and a value
    // otherwise, negative results included.
    void checkedSums()
    {
        QCOMPARE(AddMoney(U(5), U(7)), std::optional<Money>(U(12)));
        QVERIFY(!AddMoney(kMoneyMax, U(1)));
        QCOMPARE(SubtractMoney(U(5), U(7)), std::optional<Money>(U(-2)));
        QVERIFY(!SubtractMoney(kMoneyMin, U(1)));
    }
};

FENDREL_TEST(MoneyTest)
#include "money_test.moc"
