// The rules every reader of the data files shares: which records an account
// file holds and whether one is cut, the value a file starts with, and which
// entries of a folder are listed, by the windows, the command line's view and
// the check alike.

#include "core/disk/folder_listing.h"
#include "core/reading/committed_view.h"
#include "core/reading/data_check.h"
#include "core/values/charge_records.h"
#include "core/values/layouts.h"

#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A record with its minutes and amount in whole units.
QByteArray Record(const char* name, qint64 minutes, qint64 cents)
{
    // The name is padded with blanks to its fixed field, then minutes and amount follow as
    // eight-byte money values; the amount arrives in cents and is multiplied by 100 into units, so
    // 11250 becomes 112.50.
    return QByteArray(name).leftJustified(kRecordNameBytes, ' ')
         + EncodeMoney(Money::FromWhole(minutes)) + EncodeMoney(Money::FromUnits(cents * 100));
}

// An account file's leading money value, given in cents like Record's amount.
QByteArray Header(qint64 cents)
{
    return EncodeMoney(Money::FromUnits(cents * 100));
}

// What a walk saw, one "offset name minutes amount" a record.
QStringList Walked(const QByteArray& account, bool* whole)
{
    QStringList seen;
    *whole = ForEachChargeRecord(account, [&seen](const StoredRecord& record) {
        seen.append(QStringLiteral("%1 %2 %3 %4")
                        .arg(record.at)
                        .arg(QString::fromLatin1(record.nameField).trimmed())
                        .arg(record.minutes.units / Money::kUnitsPerWhole)
                        .arg(FormatMoney(record.amount)));
    });
    return seen;
}

QByteArray ReadRaw(const QByteArray& path)
{
    // kRecordBytes is enough for every file the folder test plants; the array is shrunk to what
    // was read, and an open or read failure leaves it empty.
    QByteArray bytes(kRecordBytes, '\0');
    // Plain POSIX calls take the path's bytes as they are, so a name that is not UTF-8 can still
    // be opened.
    const int fd = ::open(path.constData(), O_RDONLY);
    const ssize_t got = fd < 0 ? 0 : ::read(fd, bytes.data(), static_cast<size_t>(bytes.size()));
    if (fd >= 0)
        ::close(fd);
    bytes.resize(got < 0 ? 0 : got);
    return bytes;
}

void MakeFile(const QByteArray& path, const QByteArray& content)
{
    // O_EXCL makes creation fail when the path already exists, so each name must be new; a failed
    // check returns from this helper and Qt Test records it for the running test.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, content.constData(), static_cast<size_t>(content.size())),
             static_cast<ssize_t>(content.size()));
    ::close(fd);
}

} // namespace

class ReadingRulesTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives account bytes, the lines Walked should report, and whether the file is whole:
    // a header followed only by complete records.
    void chargeRecords_data()
    {
        QTest::addColumn<QByteArray>("account");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<bool>("whole");
        const QByteArray design = Record("Design", 90, 11250);
        const QByteArray audit = Record("Audit", 15, 2000);
        // An empty file or a seven-byte header lacks the header, so neither is whole.
        QTest::newRow("empty file") << QByteArray() << QStringList() << false;
        QTest::newRow("header cut") << Header(5).left(7) << QStringList() << false;
        QTest::newRow("header only") << Header(0) << QStringList() << true;
        // One byte short of a record: nothing is reported and the file is not whole.
        QTest::newRow("first record cut")
            << Header(0) + design.left(kRecordBytes - 1) << QStringList() << false;
        // Offset 8 is the first byte past the header; the header's value plays no part in the
        // walk.
        QTest::newRow("a record exactly at the end")
            << Header(112) + design << QStringList{"8 Design 90 112.50"} << true;
        // The second record starts at 8 + 66 = 74, the header plus one record.
        QTest::newRow("two records")
            << Header(132) + design + audit
            << QStringList{"8 Design 90 112.50", "74 Audit 15 20.00"} << true;
        // A cut tail still yields the complete records before it, but the file is not whole.
        QTest::newRow("last record cut")
            << Header(112) + design + audit.left(10) << QStringList{"8 Design 90 112.50"}
            << false;
    }
    void chargeRecords()
    {
        QFETCH(QByteArray, account);
        QFETCH(QStringList, records);
        QFETCH(bool, whole);
        // walkedWhole starts opposite the expected value, so the comparison fails unless Walked
        // really sets it.
        bool walkedWhole = !whole;
        QCOMPARE(Walked(account, &walkedWhole), records);
        QCOMPARE(walkedWhole, whole);
        // IsWholeAccount judges from the size alone and must agree with the walk.
        QCOMPARE(IsWholeAccount(account.size()), whole);
    }

    // Fewer than eight bytes read as zero; otherwise only the first eight count, so a record after
    // the header does not change the value.
    void firstMoney_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("value");
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("0.00");
        QTest::newRow("seven bytes") << Header(250).left(7) << QStringLiteral("0.00");
        QTest::newRow("eight bytes") << Header(250) << QStringLiteral("2.50");
        QTest::newRow("header and a record") << Header(-250) + Record("A", 1, 3) << QStringLiteral("-2.50");
    }
    void firstMoney()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, value);
        QCOMPARE(FormatMoney(FirstMoneyOf(bytes)), value);
    }

    void listedNames_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("regular");
        QTest::addColumn<QString>("listed"); // "" for none
        // A name is listed only when it decodes as UTF-8, does not start with a dot and belongs to
        // a regular file.
        QTest::newRow("plain") << QByteArray("Acme.dat") << true << QStringLiteral("Acme.dat");
        QTest::newRow("UTF-8") << QByteArray("Zo\xc3\xab.dat") << true << QStringLiteral("Zo\u00EB.dat");
        // The lone byte 0xEB is not valid UTF-8, so this name is not listed.
        QTest::newRow("not UTF-8") << QByteArray("Zo\xeb.dat") << true << QString();
        QTest::newRow("hidden") << QByteArray(".Acme.dat") << true << QString();
        QTest::newRow("not a regular file") << QByteArray("Acme.dat") << false << QString();
    }
    void listedNames()
    {
        QFETCH(QByteArray, raw);
        QFETCH(bool, regular);
        QFETCH(QString, listed);
        QCOMPARE(ListedFileName(raw, regular).value_or(QString()), listed);
    }

    // The windows, the command line's view and the check list the same files
    // of one folder, and count the same headers.
    void oneFolderListedAlike()
    {
        QTemporaryDir data;
        const QByteArray clients = QFile::encodeName(data.path()) + "/Clients/";
        QVERIFY(QDir(data.path()).mkdir(QStringLiteral("Clients")));
        // Five regular files, a symlink and a subfolder make seven entries, of which three are
        // listed.
        MakeFile(clients + "Acme.dat", Header(100));
        MakeFile(clients + "Zo\xc3\xab.dat", Header(20));
        // Short.dat holds three bytes of a header; it is still listed, and its header counts as
        // zero.
        MakeFile(clients + "Short.dat", Header(7).left(3));
        MakeFile(clients + ".hidden.dat", Header(1000));
        MakeFile(clients + "Zo\xeb.dat", Header(3000));
        // A name that does not decode is beyond QDir's reach: removed by its bytes.
        const struct Remover {
            QByteArray path;
            ~Remover() { ::unlink(path.constData()); }
        } undecodable{clients + "Zo\xeb.dat"};
        // Link.dat points at a listed file but is not itself a regular file, so it is left out.
        QVERIFY(::symlink("Acme.dat", (clients + "Link.dat").constData()) == 0);
        // A folder named like a data file is not listed either.
        QVERIFY(QDir(QFile::decodeName(clients)).mkdir(QStringLiteral("Sub.dat")));

        // Both listings must give these names in this order.
        const QStringList expected{"Acme.dat", "Short.dat", "Zo\u00EB.dat"};
        QCOMPARE(ListDataFiles(QFile::decodeName(clients), UnreadableFolder::Throws), expected);
        const CommittedView view(data.path() + QLatin1Char('/'));
        QCOMPARE(view.DataFiles(QStringLiteral("Clients/")), expected);

        std::vector<DataEntry> entries;
        // Names gives every entry, listed or not; file entries get their bytes and length from
        // disk through the raw path before the check sums them.
        for (DataEntry entry : view.Names(QStringLiteral("Clients/"))) {
            if (entry.kind == DataEntry::Kind::File) {
                entry.bytes = ReadRaw(clients + entry.name);
                entry.length = entry.bytes.size();
            }
            entries.push_back(entry);
        }
        // Seven: the five files, the link and the subfolder.
        QCOMPARE(entries.size(), size_t(7));
        // Only listed headers count: 1.00 + 0.20 + Short.dat's cut header 0.00 = 1.20; the hidden
        // 10.00 and the undecodable 30.00 are left out.
        QCOMPARE(FormatMoney(*SumOfListedHeaders(entries)), QStringLiteral("1.20"));
    }
};

FENDREL_TEST(ReadingRulesTest)
#include "reading_rules_test.moc"
