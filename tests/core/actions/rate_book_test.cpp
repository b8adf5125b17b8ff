// The rates one recalculation charges by: a record's stored name finds its
// rate file only through the staff folder's listing, exactly or else by the
// one file that differs from it only in letter case; no usable rate keeps
// the record's charge, and looking one up never makes or changes a file.

#include "core/actions/rate_book.h"
#include "core/disk/data_file_error.h"
#include "core/values/layouts.h"

#include "support/test_files.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <string_view>

namespace {

QByteArray Rate(qint64 units)
{
    return EncodeMoney(Money::FromUnits(units));
}

// A record's name field as stored: Windows-1252, padded to 50 bytes.
QByteArray Field(const QByteArray& name)
{
    return name.leftJustified(kRecordNameBytes, ' ');
}

std::optional<Money> RateOf(RateBook& book, const QByteArray& field)
{
    return book.RateFor(std::string_view(field.constData(), static_cast<size_t>(field.size())));
}

} // namespace

class RateBookTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;
    QString staff;

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        staff = dir.path() + QStringLiteral("/Staff/");
        QDir(staff).removeRecursively();
        QVERIFY(QDir().mkpath(staff));
        WriteFileBytes(staff + QStringLiteral("Lee.dat"), Rate(600000));
        WriteFileBytes(staff + QString::fromUtf8("Zoë.dat"), Rate(450000));
        WriteFileBytes(staff + QStringLiteral("Twin.dat"), Rate(100000));
        WriteFileBytes(staff + QStringLiteral("TWIN.dat"), Rate(200000));
        WriteFileBytes(staff + QStringLiteral("Empty.dat"), QByteArray());
        WriteFileBytes(staff + QStringLiteral("Short.dat"), QByteArray("\x10\x27\0", 3));
        WriteFileBytes(staff + QStringLiteral(".Hidden.dat"), Rate(990000));
        QVERIFY(QDir().mkpath(staff + QStringLiteral("Dir.dat")));
        WriteFileBytes(dir.path() + QStringLiteral("/Outside.dat"), Rate(880000));
    }

    void rateFor_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<bool>("found");
        QTest::addColumn<qint64>("units");
        QTest::newRow("exact name") << Field("Lee") << true << Q_INT64_C(600000);
        QTest::newRow("field without its blanks") << QByteArray("Lee") << true << Q_INT64_C(600000);
        QTest::newRow("other letter case") << Field("lEE") << true << Q_INT64_C(600000);
        QTest::newRow("Windows-1252 name") << Field("Zo\xeb") << true << Q_INT64_C(450000);
        QTest::newRow("Windows-1252, other case") << Field("ZO\xcb") << true << Q_INT64_C(450000);
        QTest::newRow("exact among two alike") << Field("Twin") << true << Q_INT64_C(100000);
        QTest::newRow("the other exact one") << Field("TWIN") << true << Q_INT64_C(200000);
        QTest::newRow("neither of two alike") << Field("twin") << false << Q_INT64_C(0);
        QTest::newRow("no rate file") << Field("Nobody") << false << Q_INT64_C(0);
        QTest::newRow("blank field") << Field("") << false << Q_INT64_C(0);
        QTest::newRow("empty rate file") << Field("Empty") << false << Q_INT64_C(0);
        QTest::newRow("rate file under eight bytes") << Field("Short") << false << Q_INT64_C(0);
        QTest::newRow("hidden file") << Field(".Hidden") << false << Q_INT64_C(0);
        QTest::newRow("folder in a rate's place") << Field("Dir") << false << Q_INT64_C(0);
        QTest::newRow("path out of the folder") << Field("../Outside") << false << Q_INT64_C(0);
    }
    void rateFor()
    {
        QFETCH(QByteArray, field);
        QFETCH(bool, found);
        QFETCH(qint64, units);
        RateBook book(staff);
        const std::optional<Money> rate = RateOf(book, field);
        QCOMPARE(rate.has_value(), found);
        if (found)
            QCOMPARE(rate->units, units);
        // The same answer for the same field, from the book's own memory.
        QCOMPARE(RateOf(book, field), rate);
    }

    // A rate that no longer exists is left for the run to delete within its change.
    void emptyRateFilesAreNamedOnce()
    {
        RateBook book(staff);
        QVERIFY(book.EmptyRateFiles().isEmpty());
        QVERIFY(!RateOf(book, Field("Empty")));
        QVERIFY(!RateOf(book, Field("EMPTY")));
        QVERIFY(!RateOf(book, Field("Short")));
        QCOMPARE(book.EmptyRateFiles(), QStringList{staff + QStringLiteral("Empty.dat")});
        QVERIFY(QFile::exists(staff + QStringLiteral("Empty.dat")));
    }

    // One run charges every record of a name at the rate it first read.
    void rateFileIsReadOnce()
    {
        RateBook book(staff);
        QCOMPARE(RateOf(book, Field("Lee")), Money::FromUnits(600000));
        WriteFileBytes(staff + QStringLiteral("Lee.dat"), Rate(990000));
        QCOMPARE(RateOf(book, Field("LEE")), Money::FromUnits(600000));
        QCOMPARE(RateOf(book, QByteArray("Lee")), Money::FromUnits(600000));
    }

    void lookingUpMakesNoFile()
    {
        RateBook book(staff);
        const QStringList before = QDir(staff).entryList(QDir::AllEntries | QDir::Hidden);
        QVERIFY(!RateOf(book, Field("Nobody")));
        QVERIFY(!RateOf(book, Field("twin")));
        QCOMPARE(QDir(staff).entryList(QDir::AllEntries | QDir::Hidden), before);
    }

    // A rate file gone since the listing: no rate, and nothing made in its place.
    void rateFileGoneSinceTheListing()
    {
        RateBook book(staff);
        QVERIFY(QFile::remove(staff + QStringLiteral("Lee.dat")));
        QVERIFY(!RateOf(book, Field("Lee")));
        QVERIFY(!QFile::exists(staff + QStringLiteral("Lee.dat")));
    }

    // No listing is not the same as no rates.
    void unreadableFolderThrows()
    {
        const QString missing = dir.path() + QStringLiteral("/Missing/");
        try {
            RateBook book(missing);
            QFAIL("a missing staff folder was taken for an empty one");
        } catch (const DataFileError& error) {
            QCOMPARE(error.action(), DataFileError::Action::Read);
            QCOMPARE(error.path(), missing);
        }
    }
};

FENDREL_TEST(RateBookTest)
#include "rate_book_test.moc"
