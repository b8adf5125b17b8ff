// A recalculation that fails part-way: a full disk, a file that may grow no
// larger, an account file that cannot be replaced, Tot.dat that cannot be
// written once the account files were replaced, on a file system with second
// names and on one without. Afterwards every account file and Tot.dat holds
// its old content byte for byte, the total and the labels are as they were,
// nothing hidden is left behind, and the message names the file; once the
// fault is gone, the next press recalculates every bill.

#include "accounts/client_panel.h"
#include "app/edit.h"
#include "app/startup.h"
#include "app/totals_panel.h"
#include "billing/time_entry_panel.h"
#include "core/actions/recalculation.h"
#include "core/disk/data_file.h"
#include "core/disk/file_calls.h"
#include "core/values/global.h"
#include "core/values/layouts.h"
#include "widgets/release_button.h"

#include "recalc_fixture.h"
#include "support/file_size_limit.h"
#include "support/small_disk.h"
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
    void cleanup()
    {
        SetFileCallHook({});
        CloseAllSlots();
    }

    void failureChangesNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("failing"); // the client file named by the message; 0: Tot.dat
        QTest::addColumn<QString>("reason");
        QTest::newRow("disk full") << "tmpfs" << 4 << "No space left on device";
        QTest::newRow("file may not grow") << "limit" << 3 << "File too large";
        // Clients 1 and 2 were replaced already.
        QTest::newRow("file cannot be replaced") << "pinned" << 3 << "Device or resource busy";
        QTest::newRow("Tot.dat fails after the accounts were replaced")
            << "total" << 0 << "Input/output error";
        QTest::newRow("the same without second names") << "nolinks" << 0 << "Input/output error";
    }
    void failureChangesNothing()
    {
        QFETCH(QString, fault);
        QFETCH(int, failing);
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
                                     .arg(disk->Error())));
            SetUpDataFolders(folder);
        }
        const Office office{Global::DataPath};
        office.Rate(QStringLiteral("Design.dat"), MoneyBytes(6000));
        // One page each; under the size limit, client 3 is the one too large.
        QList<int> records{0, 40, 40, fault == QLatin1String("limit") ? 80 : 40, 40, 40};
        qint64 newSum = 0;
        for (int c = 1; c <= 5; ++c) {
            office.Client(ClientFile(c), OldAccount(records[c]));
            newSum += 3000 * records[c];
        }
        const QString total = Global::DataPath + QStringLiteral("Tot.dat");
        WriteFileBytes(total, MoneyBytes(1));
        Global::TotalOutstanding = Cents(1);
        Global::CurrentClientBill = Cents(7);

        Edit edit;
        edit.ClientFrame->ClientNameBox->setText(QStringLiteral("Client 2"));
        edit.ClientFrame->ClientBill->setText(QStringLiteral("0.07"));
        edit.TotalFrame->Total->setText(QStringLiteral("0.01"));
        edit.show();
        std::unique_ptr<PinnedFile> pinned;
        if (fault == QLatin1String("tmpfs")) {
            QVERIFY(disk->Fill(failing - 1));
        } else if (fault == QLatin1String("pinned")) {
            pinned = std::make_unique<PinnedFile>(office.clients() + ClientFile(failing));
            if (!pinned->Pinned())
                QSKIP(qPrintable(QStringLiteral("cannot mount over a file here (%1)")
                                     .arg(QString::fromLocal8Bit(std::strerror(pinned->Error())))));
        }
        const bool noLinks = fault == QLatin1String("nolinks");
        const bool totalFails = fault == QLatin1String("total") || noLinks;
        int renames = 0;
        int renamedBeforeFailure = 0;
        bool failed = false;
        SetFileCallHook([&](const char* call) {
            if (noLinks && std::strcmp(call, "link") == 0)
                return EXDEV;
            renames += std::strcmp(call, "rename") == 0 ? 1 : 0;
            // Tot.dat is written after the accounts' renames.
            if (totalFails && !failed && renames > 0 && std::strcmp(call, "pwrite") == 0) {
                failed = true;
                renamedBeforeFailure = renames;
                return EIO;
            }
            return 0;
        });
        SeenMessage seen;
        AcceptNextMessage(&seen);
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (fault == QLatin1String("limit"))
                limit = std::make_unique<FileSizeLimit>(4096);
            PressRelease(edit.TotalFrame->ReCalc);
        }
        pinned.reset();
        // All five accounts' renames.
        QCOMPARE(renamedBeforeFailure, totalFails ? 5 : 0);

        QCOMPARE(seen.count, 1);
        QCOMPARE(seen.title, QStringLiteral(" Tarvo Quillet"));
        QCOMPARE(seen.text,
                 QStringLiteral("The data file \"%1\" cannot be written: %2.\r\n\r\n"
                                "No bill was recalculated.")
                     .arg(failing ? office.clients() + ClientFile(failing) : total, reason));
        for (int c = 1; c <= 5; ++c)
            QCOMPARE(office.ClientBytes(ClientFile(c)), OldAccount(records[c]));
        QCOMPARE(FileBytes(total), MoneyBytes(1));
        QCOMPARE(Global::TotalOutstanding, Cents(1));
        QCOMPARE(edit.TotalFrame->Total->text(), QStringLiteral("0.01"));
        QCOMPARE(Global::CurrentClientBill, Cents(7));
        QCOMPARE(edit.ClientFrame->ClientBill->text(), QStringLiteral("0.07"));
        const QDir::Filters everything =
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        QCOMPARE(QDir(office.clients()).entryList(everything).size(), 5);
        // The history folder, when the run made it before it began, stays
        // with no line in it.
        QStringList left = QDir(Global::DataPath).entryList(everything);
        left.removeOne(QStringLiteral(".history"));
        QCOMPARE(left, (QStringList{QStringLiteral("Clients"), QStringLiteral("Staff"),
                                    QStringLiteral("Tot.dat")}));
        QCOMPARE(QDir(Global::DataPath + QStringLiteral(".history")).entryList(everything),
                 QStringList());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!Slot(1).IsOpen() && !Slot(2).IsOpen());

        // Once the fault is gone, the next press recalculates every bill.
        failed = true;
        disk.reset();
        if (fault != QLatin1String("tmpfs")) {
            PressRelease(edit.TotalFrame->ReCalc);
            for (int c = 1; c <= 5; ++c)
                QCOMPARE(office.ClientBytes(ClientFile(c)), NewAccount(records[c]));
            QCOMPARE(FileBytes(total), MoneyBytes(newSum));
            QCOMPARE(edit.TotalFrame->Total->text(), FormatMoney(Cents(newSum)));
            QCOMPARE(Global::CurrentClientBill, Cents(3000 * records[2]));
            QCOMPARE(QDir(office.clients()).entryList(everything).size(), 5);
        }
    }
};

FENDREL_TEST(RecalcFailureTest)
#include "recalc_failure_test.moc"
