// The dated history: the line each writing action appends, the file it goes
// to and how it is begun and continued, the time's form, and the actions
// that change nothing and so write nothing.

#include "core/actions/account_actions.h"
#include "core/actions/posting.h"
#include "core/actions/recalculation.h"
#include "core/disk/data_file.h"
#include "core/values/history_line.h"
#include "core/values/layouts.h"

#include "support/file_layouts.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <functional>

namespace {

using Action = std::function<void(const DataFolders&, const QDateTime&)>;

// 2026-12-17 10:45:12 at one hour ahead of UTC, whatever the machine's zone.
const QDateTime kMoment(QDate(2026, 12, 17), QTime(10, 45, 12), Qt::OffsetFromUTC, 3600);
const QByteArray kTime = "2026-12-17T10:45:12+01:00";

// Clients Acme (95.00: Design 60 minutes, Admin 20) and Beta (0.00), rates
// Design 75.00 and Admin 60.00, Tot.dat 95.00.
DataFolders WriteOffice(const QString& dataFolder)
{
    QDir(dataFolder).removeRecursively();
    const DataFolders folders = DataFoldersIn(dataFolder);
    QDir().mkpath(folders.clients);
    QDir().mkpath(folders.staff);
    WriteFileBytes(folders.clients + "Acme.dat",
          EncodeMoney(Cents(9500)) + ChargeRecordBytes("Design", 60, 7500) + ChargeRecordBytes("Admin", 20, 2000));
    WriteFileBytes(folders.clients + "Beta.dat", EncodeMoney(Money{}));
    WriteFileBytes(folders.staff + "Design.dat", EncodeMoney(Cents(7500)));
    WriteFileBytes(folders.staff + "Admin.dat", EncodeMoney(Cents(6000)));
    WriteFileBytes(folders.TotalFile(), EncodeMoney(Cents(9500)));
    return folders;
}

const Money kAcme = Cents(9500), kTotal = Cents(9500);

void Post(const DataFolders& folders, const QDateTime& moment)
{
    const PostingRequest request{folders, "Acme", "Design", Cents(7500), 90, kAcme, kTotal};
    QCOMPARE(PostCharge(request, moment).refusal.kind(), RefusalKind::None);
}

} // namespace

class HistoryTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QString Data() const { return dir_.path() + "/data/"; }
    QString MonthFile() const { return Data() + ".history/2026-12.csv"; }

private slots:
    // Each action's line, on the fixture office with the month's file new.
    void eachActionAppendsItsLine_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QByteArray>("lines"); // after the time of each
        // 90 minutes at 75.00.
        QTest::newRow("post") << Action(Post) << QByteArray(",post,Acme,Design,90,112.50,207.50,207.50");
        QTest::newRow("add client") << Action([](const DataFolders& folders, const QDateTime& moment) {
            QVERIFY(!AddClient(folders, "Newco", kTotal, moment));
        }) << QByteArray(",add-client,Newco,,,,0.00,95.00");
        // The amount: the charges the account held.
        QTest::newRow("reset client") << Action([](const DataFolders& folders, const QDateTime& moment) {
            ResetClient(folders, "Acme", kAcme, kTotal, moment);
        }) << QByteArray(",reset-client,Acme,,,95.00,0.00,0.00");
        // No account after it: no charges.
        QTest::newRow("delete client") << Action([](const DataFolders& folders, const QDateTime& moment) {
            DeleteClient(folders, "Acme", kAcme, kTotal, moment);
        }) << QByteArray(",delete-client,Acme,,,95.00,,0.00");
        QTest::newRow("add rate") << Action([](const DataFolders& folders, const QDateTime& moment) {
            QVERIFY(!AddRate(folders, "Legal", "60.5", kTotal, moment));
        }) << QByteArray(",add-rate,,Legal,,60.50,,95.00");
        QTest::newRow("change rate") << Action([](const DataFolders& folders, const QDateTime& moment) {
            QVERIFY(!ChangeRate(folders, "Design", "80", kTotal, moment).refusal);
        }) << QByteArray(",change-rate,,Design,,80.00,,95.00");
        QTest::newRow("delete rate") << Action([](const DataFolders& folders, const QDateTime& moment) {
            DeleteRate(folders, "Admin", kTotal, moment);
        }) << QByteArray(",delete-rate,,Admin,,,,95.00");
        // Design at 80.00: Acme up by 5.00; a client named by hand with a
        // comma and quotes, its 12 minutes of Admin charged 12.50 before,
        // down by 0.50 (quoted, as RFC 4180 has it); Beta unchanged, no line.
        QTest::newRow("recalculate") << Action([](const DataFolders& folders, const QDateTime& moment) {
            WriteFileBytes(folders.staff + "Design.dat", EncodeMoney(Cents(8000)));
            WriteFileBytes(folders.clients + "Smith, \"Jr\".dat", EncodeMoney(Cents(1250)) + ChargeRecordBytes("Admin", 12, 1250));
            RecalculateBills(folders, ListDataFiles(folders.clients, UnreadableFolder::Throws),
                             QString(), moment);
        }) << QByteArray(",recalculate,Acme,,,5.00,100.00,112.00\r\n" + kTime
                         + ",recalculate,\"Smith, \"\"Jr\"\"\",,,-0.50,12.00,112.00");
    }
    void eachActionAppendsItsLine()
    {
        QFETCH(Action, action);
        QFETCH(QByteArray, lines);
        const DataFolders folders = WriteOffice(Data());
        action(folders, kMoment);
        QCOMPARE(FileBytes(MonthFile()), kHistoryHeader + kTime + lines + "\r\n");
        QVERIFY(!QFile::exists(Data() + ".journal"));
    }

    // Amounts as the record writes them: two places, cut toward zero, and a
    // value that cuts to zero cents written as zero whatever its sign.
    void recordAmounts_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("zero") << qint64(0) << QByteArray("0.00");
        QTest::newRow("cut toward zero") << qint64(52599) << QByteArray("5.25");
        QTest::newRow("just below zero") << qint64(-1) << QByteArray("0.00");
        QTest::newRow("last below a cent") << qint64(-99) << QByteArray("0.00");
        QTest::newRow("minus one cent") << qint64(-100) << QByteArray("-0.01");
        QTest::newRow("largest") << qint64(kMoneyMax.units) << QByteArray("922337203685477.58");
        QTest::newRow("smallest") << qint64(kMoneyMin.units) << QByteArray("-922337203685477.58");
    }
    void recordAmounts()
    {
        QFETCH(qint64, units);
        QFETCH(QByteArray, text);
        const Money amount = Money::FromUnits(units);
        HistoryLine line;
        line.action = HistoryAction::Recalculate;
        line.client = QStringLiteral("Acme");
        line.amount = amount;
        line.charges = amount;
        line.total = amount;
        QCOMPARE(HistoryRecord("T", line),
                 "T,recalculate,Acme,,," + text + ',' + text + ',' + text + "\r\n");
    }

    // A file begun goes on after its last line, with no second header; one
    // whose last line was cut by hand gets a line of its own.
    void fileBegunAndContinued_data()
    {
        QTest::addColumn<QByteArray>("before"); // null: no file
        QTest::addColumn<QByteArray>("prefix"); // what stands before the new line
        const QByteArray earlier = kHistoryHeader + "2026-12-01T09:00:00+01:00,add-client,Beta,,,,0.00,95.00\r\n";
        QTest::newRow("no file") << QByteArray() << kHistoryHeader;
        QTest::newRow("empty file") << QByteArray("") << kHistoryHeader;
        QTest::newRow("lines before") << earlier << earlier;
        QTest::newRow("last line cut") << earlier + "2026-12-02T09:0"
                                       << earlier + "2026-12-02T09:0\r\n";
    }
    void fileBegunAndContinued()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, prefix);
        const DataFolders folders = WriteOffice(Data());
        if (!before.isNull()) {
            QVERIFY(QDir().mkpath(Data() + ".history"));
            WriteFileBytes(MonthFile(), before);
        }
        Post(folders, kMoment);
        QCOMPARE(FileBytes(MonthFile()), prefix + kTime + ",post,Acme,Design,90,112.50,207.50,207.50\r\n");
    }

    // The month's file by the moment's own date; the time to the second
    // with the moment's offset, either side of UTC.
    void timeAndMonth_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("file");
        QTest::newRow("ahead") << kMoment << "2026-12-17T10:45:12+01:00" << "2026-12.csv";
        QTest::newRow("behind, by a half hour")
            << QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0, 999), Qt::OffsetFromUTC, -(3 * 3600 + 1800))
            << "2027-01-01T00:00:00-03:30" << "2027-01.csv";
        QTest::newRow("UTC") << QDateTime(QDate(2026, 3, 9), QTime(23, 59, 59), Qt::UTC)
                             << "2026-03-09T23:59:59+00:00" << "2026-03.csv";
    }
    void timeAndMonth()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, time);
        QFETCH(QString, file);
        QCOMPARE(HistoryTime(moment), time);
        QCOMPARE(HistoryFileFor("/d/", moment), "/d/.history/" + file);
        QVERIFY(IsHistoryFileName(file.toUtf8()));
    }

    // What changes no file writes no line, and makes no history folder.
    void nothingChangedNothingWritten_data()
    {
        QTest::addColumn<Action>("action");
        QTest::newRow("refused posting") << Action([](const DataFolders& folders, const QDateTime& moment) {
            const PostingRequest request{folders, "Gone", "Design", Cents(7500), 90, kAcme, kTotal};
            QCOMPARE(PostCharge(request, moment).refusal.kind(), RefusalKind::NoAccountFile);
        });
        QTest::newRow("duplicate client") << Action([](const DataFolders& folders, const QDateTime& moment) {
            QCOMPARE(AddClient(folders, "Acme", kTotal, moment).kind(), RefusalKind::DuplicateName);
        });
        QTest::newRow("rate already gone") << Action([](const DataFolders& folders, const QDateTime& moment) {
            DeleteRate(folders, "Gone", kTotal, moment);
        });
        QTest::newRow("recalculate, nothing to reprice") << Action([](const DataFolders& folders, const QDateTime& moment) {
            RecalculateBills(folders, ListDataFiles(folders.clients, UnreadableFolder::Throws),
                             QString(), moment);
        });
    }
    void nothingChangedNothingWritten()
    {
        QFETCH(Action, action);
        const DataFolders folders = WriteOffice(Data());
        action(folders, kMoment);
        QVERIFY(!QFileInfo::exists(Data() + ".history"));
    }
};

FENDREL_TEST(HistoryTest)
#include "history_test.moc"
