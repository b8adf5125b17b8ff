// Byte layouts of the data files and the Windows-1252 text inside them.

#include "core/values/ansi_text.h"
#include "core/values/layouts.h"
#include "support/file_layouts.h"

#include "support/test_registry.h"

#include <QtTest>

class LayoutsTest : public QObject {
    Q_OBJECT
private slots:
    // Each row checks that encoding gives the bytes and decoding them gives the units back;
    // amounts and minutes both use ten-thousandths, so 75.00 is 750000 units.
    void moneyBytes_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("75.00") << qint64(750000) << QByteArray::fromHex("B0710B0000000000");
        QTest::newRow("90 minutes") << qint64(900000) << QByteArray::fromHex("A0BB0D0000000000");
        QTest::newRow("112.50") << qint64(1125000) << QByteArray::fromHex("882A110000000000");
        // One unit below zero checks that negative values survive the round trip.
        QTest::newRow("-0.0001") << qint64(-1) << QByteArray::fromHex("FFFFFFFFFFFFFFFF");
        QTest::newRow("zero") << qint64(0) << QByteArray(8, '\0');
    }
    void moneyBytes()
    {
        QFETCH(qint64, units);
        QFETCH(QByteArray, bytes);
        QCOMPARE(EncodeMoney(Money::FromUnits(units)), bytes);
        QCOMPARE(DecodeMoney(bytes).units, units);
    }

    // A client file is the eight-byte charges header followed by 66-byte records: 8 + 66 = 74.
    void clientFileWithOneRecord()
    {
        const ClientAccountFile account{Money::FromUnits(1125000),
                                        {{QStringLiteral("Design"), Money::FromWhole(90),
                                          Money::FromUnits(1125000)}}};
        const std::optional<QByteArray> bytes = EncodeClientAccountFile(account);
        QVERIFY(bytes);
        QCOMPARE(bytes->size(), 74);
        // The name field is the name's bytes padded with blanks to 50, then minutes and amount.
        const QByteArray expected = QByteArray::fromHex("882A110000000000")
                                  + QByteArray("Design") + QByteArray(44, ' ')
                                  + QByteArray::fromHex("A0BB0D0000000000")
                                  + QByteArray::fromHex("882A110000000000");
        QCOMPARE(*bytes, expected);

        const ClientAccountFile back = DecodeClientAccountFile(*bytes);
        QCOMPARE(back.chargesToDate.units, 1125000);
        QCOMPARE(back.records.size(), std::size_t(1));
        QCOMPARE(back.records[0].name, QStringLiteral("Design"));
        QCOMPARE(back.records[0].minutes.units, 900000);
        QCOMPARE(back.records[0].amount.units, 1125000);
    }

    // A client with no charges and no records encodes as the header alone, all zero, and decodes
    // to no records.
    void newClientFileIsEightZeroBytes()
    {
        QCOMPARE(*EncodeClientAccountFile(ClientAccountFile{}), QByteArray(8, '\0'));
        QVERIFY(DecodeClientAccountFile(QByteArray(8, '\0')).records.empty());
    }

    void recordNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fits");
        // The limit counts encoded bytes: 50 fit, 51 do not.
        QTest::newRow("50 characters") << QString(50, QLatin1Char('x')) << true;
        QTest::newRow("51 characters") << QString(51, QLatin1Char('x')) << false;
        // In Windows-1252 the euro sign is one byte, so 50 of them still fill exactly the 50-byte
        // field.
        QTest::newRow("euro sign is one byte") << QString(50, QChar(0x20AC)) << true;
        // A character outside the code page makes the name unencodable whatever its length.
        QTest::newRow("no Windows-1252 byte") << QStringLiteral("Łódź") << false;
    }
    void recordNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, fits);
        // Minutes and amount are zero, so only the name decides whether encoding succeeds.
        const std::optional<QByteArray> bytes = EncodeChargeRecord({name, Money{}, Money{}});
        QCOMPARE(bytes.has_value(), fits);
        if (fits) {
            QCOMPARE(bytes->size(), kRecordBytes);
            // The decoded name comes back without its padding.
            QCOMPARE(DecodeChargeRecord(*bytes).name, name);
        }
    }

    // Three bytes, short of the eight-byte value, read as zero, as does an empty rate file; eight
    // bytes give the value.
    void shortFilesReadAsZero()
    {
        QCOMPARE(DecodeTotalFile(QByteArray::fromHex("B0710B")).totalOutstanding.units, 0);
        QCOMPARE(DecodeRateFile(QByteArray()).rate.units, 0);
        QCOMPARE(DecodeRateFile(QByteArray::fromHex("B0710B0000000000")).rate.units, 750000);
    }

    void ansiText()
    {
        // ToAnsi converts only characters in the code page and gives nullopt for others, such as
        // the CJK character below.
        QCOMPARE(*ToAnsi(QStringLiteral("Caf\u00e9 \u20ac")), QByteArray("Caf\xe9 \x80"));
        QCOMPARE(FromAnsi(QByteArray("Caf\xe9 \x80\x9f")), QStringLiteral("Caf\u00e9 \u20ac\u0178"));
        QVERIFY(!ToAnsi(QStringLiteral("\u4e2d")));
        QVERIFY(!IsAnsiChar(0x1F600));
        // U+0153 lies outside Latin-1 but inside Windows-1252, so IsAnsiChar answers for the code
        // page itself.
        QVERIFY(IsAnsiChar(U'\u0153'));
        QVERIFY(!IsAnsiChar(0x80)); // byte 0x80 is the euro sign, not this control character
        // The bytes the code page leaves unassigned still read back as they were.
        QCOMPARE(*ToAnsi(FromAnsi(QByteArray("\x81\x8d\x8f\x90\x9d"))),
                 QByteArray("\x81\x8d\x8f\x90\x9d"));
    }
};

FENDREL_TEST(LayoutsTest)
#include "layouts_test.moc"
