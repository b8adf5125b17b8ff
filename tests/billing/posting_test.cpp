// The plain posting logic: the time of an entry, the record appended to the
// account file and the header, and the postings that must touch no file.

#include "core/actions/posting.h"
#include "core/disk/data_file.h"
#include "core/values/layouts.h"

#include <cerrno>

#include "support/file_layouts.h"
#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QDir>
#include <QtTest>
#include <QTemporaryDir>

// Registers RefusalKind with Qt's meta-type system, so it can serve as a QTest data column and be
// read with QFETCH.
Q_DECLARE_METATYPE(RefusalKind)

namespace {

// When the tests post: the history line's moment.
const QDateTime kMoment(QDate(2026, 12, 17), QTime(10, 45, 12));

// The bytes of one charge record for a name, a count of minutes and an amount. The result is
// dereferenced directly, and callers pass only short names that fit the record.
QByteArray RecordBytes(const QString& name, qint64 minutes, qint64 amountCents)
{
    return *EncodeChargeRecord({name, Money::FromWhole(minutes), Cents(amountCents)});
}

} // namespace

class PostingTest : public QObject {
    Q_OBJECT
private:
    // One temporary folder for the whole object, shared by every test function and row. Each test
    // removes or overwrites the files it checks, since earlier tests leave theirs behind.
    QTemporaryDir dir;

    // Builds a request whose bill and total default to zero; all amounts are given in cents.
    PostingRequest Request(const QString& client, const QString& staff, qint64 rateCents,
                           qint64 minutes, qint64 billCents = 0, qint64 totalCents = 0) const
    {
        // One folder for all: the account files, the rate files and Tot.dat.
        PostingRequest request;
        const QString folder = dir.path() + QLatin1Char('/');
        // All three folders are the same path, so every file the posting touches lies in dir.
        request.folders = DataFolders{folder, folder, folder};
        request.client = client;
        request.staff = staff;
        request.rate = Cents(rateCents);
        request.minutes = minutes;
        request.clientBill = Cents(billCents);
        request.totalOutstanding = Cents(totalCents);
        return request;
    }

private slots:
    // Runs after every row and test function, so a slot left open cannot spoil the next check on
    // slot 1.
    void cleanup() { CloseAllSlots(); }

    void entryMinutes_data()
    {
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<qint64>("expected"); // -1: no time
        QTest::newRow("both empty") << "" << "" << qint64(0);
        QTest::newRow("zeros") << "0" << "00" << qint64(0);
        QTest::newRow("hours only") << "2" << "" << qint64(120);
        QTest::newRow("minutes only") << "" << "45" << qint64(45);
        // Minutes past 59 are added as they stand: 60 + 75 = 135.
        QTest::newRow("minutes past 59") << "1" << "75" << qint64(135);
        // 7 × 60 + 5 = 425.
        QTest::newRow("leading zeros") << "007" << "05" << qint64(425);
        // 546 × 60 + 7 = 32767, the largest signed 16-bit value.
        QTest::newRow("old 16-bit limit") << "546" << "7" << qint64(32767);
        // Beyond 32,767 minutes: posted exactly, never wrapped.
        QTest::newRow("600 hours") << "600" << "" << qint64(36000);
        // 9999 × 60 + 99 = 600039, with four digits of hours and two of minutes.
        QTest::newRow("fullest boxes") << "9999" << "99" << qint64(600039);
        // Only by pasting or from code can such text reach a box.
        QTest::newRow("fraction") << "1.5" << "" << qint64(-1);
        QTest::newRow("negative") << "" << "-5" << qint64(-1);
        // Five digits of hours are refused, though 9999 is accepted.
        QTest::newRow("too many hours") << "10000" << "" << qint64(-1);
    }
    void entryMinutes()
    {
        QFETCH(QString, hours);
        QFETCH(QString, minutes);
        QFETCH(qint64, expected);
        const std::optional<std::int64_t> time = EntryMinutes(hours, minutes);
        // A negative expected value asks for no result at all, not for a time of zero.
        if (expected < 0)
            QVERIFY(!time);
        else
            QCOMPARE(time.value_or(-1), expected);
    }

    void appendsRecordAndRewritesHeader_data()
    {
        QTest::addColumn<qint64>("rateCents");
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<qint64>("chargeCents");
        // 7500 × 90 / 60 = 11250 cents: 75.00 an hour for an hour and a half.
        QTest::newRow("worked example") << qint64(7500) << qint64(90) << qint64(11250);
        // 7500 × 36000 / 60 = 4,500,000 cents, for a minute count past what 16 bits held.
        QTest::newRow("600 hours") << qint64(7500) << qint64(36000) << qint64(4500000);
        // 9999 × 600039 = 5,999,789,961, and divided by 60 that is 99,996,499.35 cents; the charge
        // keeps only the whole cents.
        QTest::newRow("fullest boxes at 99.99")
            << qint64(9999) << qint64(600039) << qint64(99996499); // 999,964.9935 cut
    }
    void appendsRecordAndRewritesHeader()
    {
        QFETCH(qint64, rateCents);
        QFETCH(qint64, minutes);
        QFETCH(qint64, chargeCents);
        // An account with one earlier record: the header is what memory says,
        // not what the file says, so the two differ here on purpose.
        const QByteArray earlier = RecordBytes(QStringLiteral("Old"), 10, 500);
        const QString path = dir.path() + QStringLiteral("/Acme.dat");
        // The file's header says 9.99, while the request below says the bill is 5.00.
        WriteFileBytes(path, EncodeMoney(Cents(999)) + earlier);

        const PostingRequest request =
            Request(QStringLiteral("Acme"), QStringLiteral("Design"), rateCents, minutes, 500, 700);
        // The header written is the request's bill plus the charge, so the 9.99 in the file is
        // replaced, not added to.
        const Posting posting = PostCharge(request, kMoment);
        QCOMPARE(posting.refusal.kind(), RefusalKind::None);
        QCOMPARE(posting.charge, Cents(chargeCents));
        QCOMPARE(posting.newBill, Cents(500 + chargeCents));
        QCOMPARE(posting.newTotal, Cents(700 + chargeCents));
        // The earlier record's bytes are kept, and the new record follows them with the staff
        // name, the minutes and the charge.
        QCOMPARE(FileBytes(path), EncodeMoney(Cents(500 + chargeCents)) + earlier
                                      + RecordBytes(QStringLiteral("Design"), minutes, chargeCents));
        // Tot.dat is written whole, as the request's total plus the charge.
        QCOMPARE(FileBytes(dir.path() + QStringLiteral("/Tot.dat")), EncodeMoney(Cents(700 + chargeCents)));
        QVERIFY(!Slot(1).IsOpen());
        // Nothing is left beside the files once the posting stands.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 (QStringList{QStringLiteral("Acme.dat"), QStringLiteral("Tot.dat")}));
    }

    void fiftyCharacterNameFillsTheField()
    {
        // Exactly 50 characters, the most a record's name field holds.
        const QString name(50, QLatin1Char('N'));
        const QString path = dir.path() + QStringLiteral("/Wide.dat");
        WriteFileBytes(path, QByteArray(8, '\0'));
        QCOMPARE(PostCharge(Request(QStringLiteral("Wide"), name, 6000, 1), kMoment).refusal.kind(),
                 RefusalKind::None);
        // The name field starts right after the 8-byte header, and this name fills all 50 of its
        // bytes.
        QCOMPARE(FileBytes(path).mid(8, 50), QByteArray(50, 'N'));
        // 8 + 66 = 74 bytes: the header and one record, nothing more.
        QCOMPARE(FileBytes(path).size(), 74);
    }

    void refusedPostingTouchesNoFile_data()
    {
        // A null array means the file is removed; QByteArray("") is not null, so it writes an
        // empty file.
        QTest::addColumn<QByteArray>("fileBytes"); // null: no file
        QTest::addColumn<QByteArray>("rateBytes"); // null: no rate file
        QTest::addColumn<QString>("staff");
        QTest::addColumn<qint64>("rateCents");
        QTest::addColumn<qint64>("billCents");
        QTest::addColumn<RefusalKind>("refusal");
        QTest::addColumn<QString>("message");
        // Eight zero bytes: a zero balance with no records.
        const QByteArray header(8, '\0');
        const QString design = QStringLiteral("Design");
        const QByteArray rate = EncodeMoney(Cents(7500));
        QTest::newRow("file gone") << QByteArray() << rate << design << qint64(7500) << qint64(0)
                                   << RefusalKind::NoAccountFile << "\"Acme\" is missing";
        QTest::newRow("file empty") << QByteArray("") << rate << design << qint64(7500) << qint64(0)
                                    << RefusalKind::NoAccountFile << "\"Acme\" is missing";
        // Shorter than the 8-byte header, and refused like a missing file.
        QTest::newRow("7 bytes") << QByteArray(7, '\1') << rate << design << qint64(7500) << qint64(0)
                                 << RefusalKind::NoAccountFile << "\"Acme\" is missing";
        QTest::newRow("51-character name")
            << header << rate << QString(51, QLatin1Char('N')) << qint64(7500) << qint64(0)
            << RefusalKind::StaffNameUnfit << "longer than 50 characters";
        // Ω has no Windows-1252 code, so the name cannot be encoded for the record.
        QTest::newRow("name outside Windows-1252")
            << header << rate << QStringLiteral("Ωmega") << qint64(7500) << qint64(0)
            << RefusalKind::StaffNameUnfit << "\"Ωmega\" cannot be written";
        // Every posting here is 60 minutes, so the charge equals the hourly rate, INT64_MAX / 100
        // cents.
        QTest::newRow("charge past Money")
            << header << rate << design << qint64(INT64_MAX / 100) << qint64(0)
            << RefusalKind::ChargeTooLarge << "too large";
        // A 60.00 charge on top of a bill of INT64_MAX / 100 cents.
        QTest::newRow("charges to date past Money")
            << header << rate << design << qint64(6000) << qint64(INT64_MAX / 100)
            << RefusalKind::ChargeTooLarge << "too large";
        // A record appended after a partial one would be read back shifted.
        QTest::newRow("partial record at the end")
            << header + RecordBytes(design, 10, 500).left(30) << rate << design << qint64(7500)
            << qint64(0) << RefusalKind::DamagedAccountFile << "Acme.dat\" is damaged";
        // 8 + 66 + 1 = 75 bytes: one byte beyond whole records, with a header that matches the
        // 5.00 bill.
        QTest::newRow("one byte past a record")
            << EncodeMoney(Cents(500)) + RecordBytes(design, 10, 500) + "x" << rate << design
            << qint64(7500) << qint64(500) << RefusalKind::DamagedAccountFile
            << "whole charge records";
        // A rate file of 3 bytes, fewer than the 8 bytes an amount takes; the request's rate is 0
        // in both rate-file rows.
        QTest::newRow("rate file of 3 bytes")
            << header << QByteArray::fromHex("B0710B") << design << qint64(0) << qint64(0)
            << RefusalKind::ShortRateFile << "Design.dat\" is damaged";
        QTest::newRow("empty rate file")
            << header << QByteArray("") << design << qint64(0) << qint64(0)
            << RefusalKind::ShortRateFile << "shorter than 8 bytes";
    }
    void refusedPostingTouchesNoFile()
    {
        QFETCH(QByteArray, fileBytes);
        QFETCH(QByteArray, rateBytes);
        QFETCH(QString, staff);
        QFETCH(qint64, rateCents);
        QFETCH(qint64, billCents);
        QFETCH(RefusalKind, refusal);
        QFETCH(QString, message);
        const QString path = dir.path() + QStringLiteral("/Acme.dat");
        // Removed first, because the folder is shared with earlier rows and test functions.
        QFile::remove(path);
        if (!fileBytes.isNull())
            WriteFileBytes(path, fileBytes);
        // The rate file is named for the staff member, so each row's rate file carries that row's
        // name.
        const QString ratePath = dir.path() + QLatin1Char('/') + staff + QStringLiteral(".dat");
        QFile::remove(ratePath);
        if (!rateBytes.isNull())
            WriteFileBytes(ratePath, rateBytes);
        const QString totalPath = dir.path() + QStringLiteral("/Tot.dat");
        // Tot.dat holds 12.34 before the posting and must still hold it afterwards.
        WriteFileBytes(totalPath, EncodeMoney(Cents(1234)));

        const PostingRequest request =
            Request(QStringLiteral("Acme"), staff, rateCents, 60, billCents);
        const Posting posting = PostCharge(request, kMoment);
        QCOMPARE(posting.refusal.kind(), refusal);
        QVERIFY(!Slot(1).IsOpen());
        QCOMPARE(QFile::exists(path), !fileBytes.isNull());
        // A missing file reads as empty bytes, which is what a row without a file expects.
        QCOMPARE(FileBytes(path), fileBytes.isNull() ? QByteArray() : fileBytes);
        QCOMPARE(FileBytes(totalPath), EncodeMoney(Cents(1234)));
        QVERIFY2(posting.refusal.sentence().contains(message),
                 qPrintable(posting.refusal.sentence()));
        // Every refusal sentence, whatever its reason, ends by saying that nothing was posted.
        QVERIFY(posting.refusal.sentence().endsWith(QStringLiteral("Nothing was posted.")));
    }

    void linkInAFilesPlaceIsRefused_data()
    {
        QTest::addColumn<QString>("linked"); // the data file that is a link
        QTest::newRow("account file") << "Acme.dat";
        QTest::newRow("rate file") << "Design.dat";
        QTest::newRow("Tot.dat") << "Tot.dat";
    }
    void linkInAFilesPlaceIsRefused()
    {
        QFETCH(QString, linked);
        // The target lies in a folder of its own, outside the data folder.
        QTemporaryDir elsewhere;
        const QString base = dir.path() + QLatin1Char('/');
        const QString target = elsewhere.filePath(QStringLiteral("target"));
        // A header and one record, so a write through the link would show as a change in these
        // bytes.
        const QByteArray targetBytes = EncodeMoney(Cents(100)) + RecordBytes("T", 1, 100);
        WriteFileBytes(target, targetBytes);
        // One of the three data files becomes a link to the target; the other two are 8-byte files
        // of zeros.
        for (const QString& name : {QStringLiteral("Acme.dat"), QStringLiteral("Design.dat"),
                                    QStringLiteral("Tot.dat")}) {
            QFile::remove(base + name);
            if (name == linked)
                QVERIFY(QFile::link(target, base + name));
            else
                WriteFileBytes(base + name, QByteArray(8, '\0'));
        }
        // A link does not produce a refusal in the returned Posting: PostCharge throws
        // DataFileError, and a normal return fails the row.
        try {
            PostCharge(Request(QStringLiteral("Acme"), QStringLiteral("Design"), 7500, 90), kMoment);
            QFAIL("a posting through a link");
        } catch (const DataFileError& error) {
            // The error carries ELOOP and the path of the link itself, not the path of its target.
            QCOMPARE(error.errorNumber(), ELOOP);
            QCOMPARE(error.path(), base + linked);
            QVERIFY(error.UserMessage().contains(QStringLiteral("is a link")));
        }
        // The target's bytes are as written and the link is still a link, so nothing was written
        // through it or put in its place.
        QCOMPARE(FileBytes(target), targetBytes);
        QCOMPARE(QFileInfo(base + linked).isSymLink(), true);
        // The slot is shut even though the posting ended with an exception.
        QVERIFY(!Slot(1).IsOpen());
    }
};

FENDREL_TEST(PostingTest)
#include "posting_test.moc"
