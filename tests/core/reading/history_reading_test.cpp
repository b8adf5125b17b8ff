// The history's amounts read back: the edges of Money's range, where an
// amount that does not fit must not read (and so must not wrap).

#include "core/reading/history_reading.h"

#include "support/test_registry.h"

#include <QtTest>

class HistoryReadingTest : public QObject {
    Q_OBJECT
private slots:
    // Amounts are read in hundredths into a qint64 whose largest value is 9223372036854775807.
    // "922337203685477.58" gives 9223372036854775800, which fits. One cent more, .59, would give
    // 9223372036854775900 and must fail. So must any amount with fifteen or more places before the
    // point, as the last two rows show.
    void amountAtTheEdges_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<qint64>("units");
        QTest::newRow("largest") << QByteArray("922337203685477.58") << true << Q_INT64_C(9223372036854775800);
        QTest::newRow("smallest") << QByteArray("-922337203685477.58") << true << Q_INT64_C(-9223372036854775800);
        QTest::newRow("fourteen places") << QByteArray("99999999999999.99") << true << Q_INT64_C(999999999999999900);
        QTest::newRow("a cent above") << QByteArray("922337203685477.59") << false << qint64(0);
        QTest::newRow("a cent below") << QByteArray("-922337203685477.59") << false << qint64(0);
        QTest::newRow("fifteen nines") << QByteArray("999999999999999.99") << false << qint64(0);
        QTest::newRow("sixteen places") << QByteArray("1000000000000000.00") << false << qint64(0);
    }

    void amountAtTheEdges()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, reads);
        QFETCH(qint64, units);
        const std::optional<Money> amount = ParseHistoryAmount(text);
        QCOMPARE(amount.has_value(), reads);
        // The units are compared only when the amount reads. A failed read carries no value.
        if (reads)
            QCOMPARE(amount->units, units);
    }
};

FENDREL_TEST(HistoryReadingTest)
#include "history_reading_test.moc"
