// A recalculation that stops part-way: a full disk, a file that may grow no
// larger, an account file that cannot be replaced. Afterwards every account
// file holds its old or its new content byte for byte, Tot.dat and the total
// are the sum of the headers as they stand, nothing hidden is left behind and
// the message names the file.

#include "billing/time_entry_panel.h"
#include "core/data_file.h"
#include "core/global.h"
#include "core/layouts.h"
#include "core/recalculation.h"
#include "app/edit.h"
#include "widgets/release_button.h"
#include "app/startup.h"
#include "app/totals_panel.h"

#include "recalc_fixture.h"
#include "support/file_size_limit.h"
#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QApplication>
#include <QDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A small tmpfs over a folder for as long as it lives.
class SmallDisk {
public:
    explicit SmallDisk(const QString& folder) : folder_(QFile::encodeName(folder))
    {
        mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, "size=256k") == 0;
        error_ = errno;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    int Error() const { return error_; }

    // Fills the disk, then frees `pages` pages of 4096 bytes.
    bool FillLeaving(int pages) const
    {
        const QByteArray spare = folder_ + "/spare";
        const QByteArray filler = folder_ + "/filler";
        const QByteArray block(4096, 'x');
        int fd = ::open(spare.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (int i = 0; i < pages; ++i)
            (void)::write(fd, block.constData(), static_cast<size_t>(block.size()));
        ::close(fd);
        fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        while (::write(fd, block.constData(), static_cast<size_t>(block.size())) > 0) {
        }
        const bool full = errno == ENOSPC;
        while (::write(fd, block.constData(), 1) > 0) {
        }
        ::close(fd);
        return full && ::unlink(spare.constData()) == 0;
    }

private:
    QByteArray folder_;
    bool mounted_ = false;
    int error_ = 0;
};

// A file mounted over itself: it reads as before, but cannot be renamed over.
class PinnedFile {
public:
    explicit PinnedFile(const QString& path) : path_(QFile::encodeName(path))
    {
        pinned_ = ::mount(path_.constData(), path_.constData(), nullptr, MS_BIND, nullptr) == 0;
        error_ = errno;
    }
    ~PinnedFile()
    {
        if (pinned_)
            ::umount2(path_.constData(), MNT_DETACH);
    }
    bool Pinned() const { return pinned_; }
    int Error() const { return error_; }

private:
    QByteArray path_;
    bool pinned_ = false;
    int error_ = 0;
};

QString ClientFile(int number)
{
    return QStringLiteral("Client %1.dat").arg(number);
}

// 40 records of 30 minutes charged 1.00 each; at 60.00 they become 30.00.
QByteArray OldAccount(int records)
{
    QList<QByteArray> list;
    for (int i = 0; i < records; ++i)
        list.append(Record("Design", 30, 100));
    return Account(100 * records, list);
}

QByteArray NewAccount(int records)
{
    QList<QByteArray> list;
    for (int i = 0; i < records; ++i)
        list.append(Record("Design", 30, 3000));
    return Account(3000 * records, list);
}

} // namespace

class RecalcFailureTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { CloseAllSlots(); }

    void stopsPartWay_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("failing"); // the client file named by the message
        QTest::addColumn<int>("replaced"); // clients 1..replaced hold their new content
        QTest::addColumn<QString>("reason");
        QTest::newRow("disk full") << "tmpfs" << 4 << 0 << "No space left on device";
        QTest::newRow("file may not grow") << "limit" << 3 << 0 << "File too large";
        QTest::newRow("file cannot be replaced") << "pinned" << 3 << 2 << "busy";
    }
    void stopsPartWay()
    {
        QFETCH(QString, fault);
        QFETCH(int, failing);
        QFETCH(int, replaced);
        QFETCH(QString, reason);
        TempDataHome home;
        std::unique_ptr<SmallDisk> disk;
        if (fault == QLatin1String("tmpfs")) {
            const QString folder = QDir(home.Root()).absoluteFilePath(QStringLiteral("disk"));
            QVERIFY(QDir().mkpath(folder));
            disk = std::make_unique<SmallDisk>(folder);
            if (!disk->Mounted())
                QSKIP(qPrintable(QStringLiteral("no tmpfs here (%1); the file size limit row "
                                                "covers a failed write")
                                     .arg(QString::fromLocal8Bit(std::strerror(disk->Error())))));
            SetUpDataFolders(folder);
        }
        const Office office{Global::DataPath};
        office.Rate(QStringLiteral("Design.dat"), RateBytes(6000));
        // One page each; under the size limit, client 3 is the one too large.
        QList<int> records{0, 40, 40, fault == QLatin1String("limit") ? 80 : 40, 40, 40};
        qint64 oldSum = 0;
        for (int c = 1; c <= 5; ++c) {
            office.Client(ClientFile(c), OldAccount(records[c]));
            oldSum += 100 * records[c];
        }
        WriteFileBytes(Global::DataPath + QStringLiteral("Tot.dat"), RateBytes(1));
        Global::TotalOutstanding = Cents(1);

        Edit edit;
        edit.show();
        std::unique_ptr<PinnedFile> pinned;
        if (fault == QLatin1String("tmpfs")) {
            QVERIFY(disk->FillLeaving(failing - 1));
        } else if (fault == QLatin1String("pinned")) {
            pinned = std::make_unique<PinnedFile>(office.clients() + ClientFile(failing));
            if (!pinned->Pinned())
                QSKIP(qPrintable(QStringLiteral("cannot mount over a file here (%1)")
                                     .arg(QString::fromLocal8Bit(std::strerror(pinned->Error())))));
        }
        SeenMessage seen;
        AcceptNextMessage(&seen);
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (fault == QLatin1String("limit"))
                limit = std::make_unique<FileSizeLimit>(4096);
            PressRelease(edit.TotalFrame->ReCalc);
        }
        pinned.reset();

        QCOMPARE(seen.count, 1);
        QCOMPARE(seen.title, QStringLiteral(" Tarvo Quillet"));
        QVERIFY2(seen.text.contains(QLatin1Char('"') + office.clients() + ClientFile(failing) + QLatin1Char('"')),
                 qPrintable(seen.text));
        QVERIFY2(seen.text.contains(reason, Qt::CaseInsensitive), qPrintable(seen.text));
        qint64 sum = 0;
        for (int c = 1; c <= 5; ++c) {
            const bool isNew = c <= replaced;
            QCOMPARE(office.ClientBytes(ClientFile(c)),
                     isNew ? NewAccount(records[c]) : OldAccount(records[c]));
            sum += (isNew ? 3000 : 100) * records[c];
        }
        QVERIFY(replaced > 0 || sum == oldSum);
        QCOMPARE(FileBytes(Global::DataPath + QStringLiteral("Tot.dat")), RateBytes(sum));
        QCOMPARE(Global::TotalOutstanding, Cents(sum));
        QCOMPARE(edit.TotalFrame->Total->text(), FormatMoney(Cents(sum)));
        QCOMPARE(QDir(office.clients()).entryList(QDir::Files | QDir::Hidden).size(), 5);
        QVERIFY(!QFile::exists(Global::DataPath + kRecalculationMarker));
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!Slot(1).IsOpen() && !Slot(2).IsOpen());

        // Once the fault is gone, the next press completes the work.
        disk.reset();
        if (fault != QLatin1String("tmpfs")) {
            PressRelease(edit.TotalFrame->ReCalc);
            for (int c = 1; c <= 5; ++c)
                QCOMPARE(office.ClientBytes(ClientFile(c)), NewAccount(records[c]));
        }
    }
};

FENDREL_TEST(RecalcFailureTest)
#include "recalc_failure_test.moc"
