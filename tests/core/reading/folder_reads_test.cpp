// The billing program's reads of its data files, through the reading view:
// what stands in a data file's place is met as opening it would meet it (a
// read-only file made writable, anything but a file refused) and nothing is
// made where nothing stands.

#include "planted_data_set.h"

#include "core/disk/data_file_error.h"
#include "core/reading/folder_reads.h"
#include "core/reading/listing.h"
#include "core/values/layouts.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Puts `what` in the place of `path`: "read-only" (the file, mode 0444),
// "link" (to a file beside it), "folder", "fifo" or "missing".
void PutInPlace(const QString& path, const QString& what)
{
    const QByteArray raw = QFile::encodeName(path);
    if (what == QStringLiteral("read-only")) {
        QVERIFY(::chmod(raw.constData(), 0444) == 0);
        return;
    }
    QVERIFY(::unlink(raw.constData()) == 0);
    if (what == QStringLiteral("link"))
        QVERIFY(::symlink("Beta.dat", raw.constData()) == 0);
    else if (what == QStringLiteral("folder"))
        QVERIFY(::mkdir(raw.constData(), 0700) == 0);
    else if (what == QStringLiteral("fifo"))
        QVERIFY(::mkfifo(raw.constData(), 0600) == 0);
}

// What the read gave: "<amount>" for a file, "missing", or "refused <errno>".
QString Outcome(const std::function<QString()>& read)
{
    try {
        return read();
    } catch (const DataFileError& failure) {
        return QStringLiteral("refused %1").arg(failure.errorNumber());
    }
}

// What stands at `path` afterwards, as lstat sees it.
QString Afterwards(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("nothing");
    if (S_ISREG(info.st_mode))
        return (info.st_mode & S_IWUSR) != 0 ? QStringLiteral("writable") : QStringLiteral("read-only");
    return S_ISLNK(info.st_mode) ? QStringLiteral("link") : QStringLiteral("other");
}

} // namespace

class FolderReadsTest : public QObject {
    Q_OBJECT

private slots:
    void accountInPlace_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("after");
        const QString loop = QStringLiteral("refused %1").arg(ELOOP);
        QTest::newRow("read-only file") << "read-only" << "95.00" << "writable";
        QTest::newRow("link") << "link" << loop << "link";
        QTest::newRow("folder") << "folder" << QStringLiteral("refused %1").arg(EISDIR) << "other";
        QTest::newRow("fifo") << "fifo" << QStringLiteral("refused %1").arg(EINVAL) << "other";
        QTest::newRow("missing") << "missing" << "missing" << "nothing";
    }

    // The pick list's read of a picked file, the listing's of a client's
    // charges and of the totals: each meets the same thing the same way.
    void accountInPlace()
    {
        QFETCH(QString, what);
        QFETCH(QString, read);
        QFETCH(QString, after);
        const QStringList readers{QStringLiteral("file"), QStringLiteral("charges"),
                                  QStringLiteral("heads")};
        for (const QString& reader : readers) {
            QTemporaryDir dir;
            const QString data = PlantDataSet(dir, {});
            const QString clients = data + QStringLiteral("Clients/");
            const QString account = clients + QStringLiteral("Acme.dat");
            PutInPlace(account, what);
            const QString seen = Outcome([&]() -> QString {
                if (reader == QStringLiteral("file")) {
                    const DataEntry entry = ReadDataFileAt(account, kMoneyBytes);
                    return entry.kind == DataEntry::Kind::Missing
                               ? QStringLiteral("missing")
                               : FormatMoney(FirstMoneyOf(entry.bytes));
                }
                if (reader == QStringLiteral("charges")) {
                    Money sum;
                    const qint64 count = ReadClientCharges(account, [&](const ListingItem& item) {
                        sum.units += item.amount.units;
                    });
                    return count == 0 ? QStringLiteral("missing") : FormatMoney(sum);
                }
                const std::vector<DataEntry> heads =
                    ReadHeadsIn(clients, QStringList{QStringLiteral("Acme.dat")});
                return heads.front().kind == DataEntry::Kind::Missing
                           ? QStringLiteral("missing")
                           : FormatMoney(FirstMoneyOf(heads.front().bytes));
            });
            QCOMPARE(seen, read);
            QCOMPARE(Afterwards(account), after);
        }
    }
};

FENDREL_TEST(FolderReadsTest)
#include "folder_reads_test.moc"
