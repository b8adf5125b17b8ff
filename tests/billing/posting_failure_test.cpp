// Postings that must not happen, or not in part: a full disk, a file that may
// grow no further, a Tot.dat that cannot be written, a missing or damaged
// account file, a staff name that does not fit its record. Afterwards every
// file, total and label is as it was, a message has been shown and the typed
// time is still there.

#include "accounts/client_panel.h"
#include "accounts/staff_panel.h"
#include "app/edit.h"
#include "app/startup.h"
#include "app/totals_panel.h"
#include "billing/time_entry_panel.h"
#include "core/disk/data_file.h"
#include "core/values/global.h"
#include "core/values/layouts.h"
#include "platform/sound.h"
#include "widgets/release_button.h"

#include "support/file_size_limit.h"
#include "support/small_disk.h"
#include "support/file_layouts.h"
#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

} // namespace

// Each row sets up an account with money on it and types 1 h 30 min for a staff member at 75.00 an
// hour. It then arranges one fault and presses Save. The checks then require that the files, the
// globals, the labels and the typed boxes all read as they did before the press.
class PostingFailureTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after every row and test function, so a slot that a failed posting left open cannot
    // carry over into the next row's checks on slots 1 and 2.
    void cleanup() { CloseAllSlots(); }

    void nothingChanges_data()
    {
        // Picks the fault arranged just before Save: tmpfs, limit, total, gone, short or name.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message"); // part of the message shown
        QTest::newRow("disk full") << "tmpfs" << "No space left on device";
        QTest::newRow("file may not grow") << "limit" << "File too large";
        // Tot.dat is replaced by a folder of that name, so opening it as a file fails.
        QTest::newRow("Tot.dat cannot be written") << "total" << "Tot.dat\" cannot be opened";
        QTest::newRow("account file gone") << "gone" << "\"Acme\" is missing or damaged";
        // Five bytes, fewer than the 8-byte header, so the file cannot be read as an account.
        QTest::newRow("account file cut short") << "short" << "\"Acme\" is missing or damaged";
        // One character past the 50 that the record's name field holds.
        QTest::newRow("staff name over 50 characters")
            << "name" << "longer than 50 characters";
    }
    void nothingChanges()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        TempDataHome home;
        // Kept in a pointer so that only the tmpfs row makes a disk, and that disk outlives the
        // checks at the end of the function.
        std::unique_ptr<SmallDisk> disk;
        if (fault == QLatin1String("tmpfs")) {
            // The data folder moves onto the small disk; the rest of the home stays.
            const QString diskFolder = QDir(home.Root()).absoluteFilePath(QStringLiteral("disk"));
            QVERIFY(QDir().mkpath(diskFolder));
            disk = std::make_unique<SmallDisk>(diskFolder, 128);
            // When the mount is refused, the row is skipped rather than failed.
            if (!disk->Mounted())
                QSKIP(qPrintable(QStringLiteral("a tmpfs cannot be mounted here (%1); the file "
                                                "size limit row covers the failed write")
                                     .arg(disk->Error())));
            // The data folders point into the disk only after the mount, so the account and total
            // files written next land on the small disk.
            SetUpDataFolders(diskFolder);
        }

        // 61 records end 62 bytes short of a 4096-byte page, so the next record
        // needs a block that a full disk does not have, and half of it would fit.
        QByteArray account = EncodeMoney(Cents(61 * 500));
        // Worked numbers: a record is 66 bytes (a header plus one record makes 74 below), so 8 +
        // 61 × 66 = 4034 bytes, 62 short of 4096. The next 66-byte record overruns that page, and
        // 33 bytes of it would fit. The header holds the records' sum, 61 × 5.00 = 305.00.
        for (int i = 0; i < 61; ++i)
            account += *EncodeChargeRecord({QStringLiteral("Old"), Money::FromWhole(10),
                                            Cents(500)});
        const QString clientFile = Global::ClientsPath + QStringLiteral("Acme.dat");
        const QString totalFile = Global::DataPath + QStringLiteral("Tot.dat");
        // Tot.dat holds 7.00 more than the account, 312.00, so a check that mixed up the two files
        // or the two labels would fail.
        const QByteArray total = EncodeMoney(Cents(61 * 500 + 700));
        WriteFileBytes(clientFile, account);
        WriteFileBytes(totalFile, total);
        // Only the name row uses a 51-character name; every other row posts for a name that fits.
        const QString staff = fault == QLatin1String("name") ? QString(51, QLatin1Char('N'))
                                                             : QStringLiteral("Design");

        Edit edit;
        TimeEntryPanel* panel = edit.Picture1;
        // Memory and labels are set from the same bytes as the files, so all of them agree before
        // the fault.
        Global::TotalOutstanding = DecodeMoney(total);
        edit.TotalFrame->Total->setText(FormatMoney(Global::TotalOutstanding));
        Global::CurrentClient = QStringLiteral("Acme");
        Global::CurrentClientBill = DecodeMoney(account);
        edit.ClientFrame->ClientNameBox->setText(Global::CurrentClient);
        edit.ClientFrame->SetClientPanel(0);
        Global::CurrentStaff = staff;
        Global::CurrentRate = Cents(7500);
        edit.StaffFrame->StaffNameBox->setText(staff);
        edit.StaffFrame->SetStaffPanel(0);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        // 90 minutes at 75.00 an hour would charge 112.50, and a posting that went through would
        // add that to both amounts.
        QTest::keyClicks(panel->InHrs, QStringLiteral("1"));
        QTest::keyClicks(panel->InMins, QStringLiteral("30"));

        // The faults are arranged after the time is typed, so only the posting meets them.
        if (fault == QLatin1String("tmpfs"))
            QVERIFY(disk->Fill());
        else if (fault == QLatin1String("total"))
            QVERIFY(QFile::remove(totalFile) && QDir().mkdir(totalFile));
        else if (fault == QLatin1String("gone"))
            QVERIFY(QFile::remove(clientFile));
        else if (fault == QLatin1String("short"))
            WriteFileBytes(clientFile, account.left(5));
        // Taken after the fault: for the short row this is the 5-byte file, for the gone row empty
        // bytes, and both must still hold after Save.
        const QByteArray before = FileBytes(clientFile);

        SeenMessage seen;
        // The next message shown is recorded in seen, so the checks can read its count, text and
        // title.
        AcceptNextMessage(&seen);
        std::vector<SoundCue> cues;
        // The cues are collected so that the checks can require that no Ping sounded.
        SetSoundObserver([&cues](SoundCue cue) { cues.push_back(cue); });
        {
            // Scoped to the press alone, so the limit is lifted before the checks read the files.
            // The file may grow by 30 bytes, less than one 66-byte record, so the append is cut
            // off partway.
            std::unique_ptr<FileSizeLimit> limit;
            if (fault == QLatin1String("limit"))
                limit = std::make_unique<FileSizeLimit>(account.size() + 30);
            PressRelease(panel->InSave);
        }
        // Cleared before cues goes out of scope, so the observer never writes to a vector that no
        // longer exists.
        SetSoundObserver({});

        QCOMPARE(seen.count, 1);
        QVERIFY2(seen.text.contains(message), qPrintable(seen.text));
        QCOMPARE(seen.title, QStringLiteral(" Tarvo Quillet"));
        QCOMPARE(FileBytes(clientFile), before);
        QCOMPARE(QFile::exists(clientFile), fault != QLatin1String("gone"));
        // In the total row, Tot.dat is a folder, so it has no bytes to compare.
        if (fault != QLatin1String("total"))
            QCOMPARE(FileBytes(totalFile), total);
        QCOMPARE(Global::CurrentClientBill, Cents(61 * 500));
        QCOMPARE(Global::TotalOutstanding, Cents(61 * 500 + 700));
        // 30500 cents shows as 305.00 and the total as 312.00, so neither label took the 112.50.
        QCOMPARE(edit.ClientFrame->ClientBill->text(), QStringLiteral("305.00"));
        QCOMPARE(edit.TotalFrame->Total->text(), QStringLiteral("312.00"));
        QCOMPARE(panel->InHrs->text(), QStringLiteral("1"));
        QCOMPARE(panel->InMins->text(), QStringLiteral("30"));
        QVERIFY(std::find(cues.begin(), cues.end(), SoundCue::Ping) == cues.end());
        // Both slots are shut after a failed posting, not only after a good one.
        QVERIFY(!Slot(1).IsOpen() && !Slot(2).IsOpen());
    }

    // A 40-byte limit stops the first Save; the second Save, with no limit, must post in full.
    void postsOnceTheDiskHasRoom()
    {
        // The failed posting left nothing behind that spoils the next one.
        TempDataHome home;
        const QString clientFile = Global::ClientsPath + QStringLiteral("Acme.dat");
        // An empty account: an 8-byte header of zeros and no records.
        WriteFileBytes(clientFile, QByteArray(8, '\0'));
        WriteFileBytes(Global::DataPath + QStringLiteral("Tot.dat"), QByteArray(8, '\0'));
        Edit edit;
        TimeEntryPanel* panel = edit.Picture1;
        Global::TotalOutstanding = Money{};
        Global::CurrentClient = QStringLiteral("Acme");
        Global::CurrentClientBill = Money{};
        edit.ClientFrame->ClientNameBox->setText(Global::CurrentClient);
        edit.ClientFrame->SetClientPanel(0);
        Global::CurrentStaff = QStringLiteral("Design");
        Global::CurrentRate = Cents(7500);
        edit.StaffFrame->StaffNameBox->setText(Global::CurrentStaff);
        edit.StaffFrame->SetStaffPanel(0);
        QTest::keyClicks(panel->InHrs, QStringLiteral("1"));
        QTest::keyClicks(panel->InMins, QStringLiteral("30"));

        SeenMessage seen;
        AcceptNextMessage(&seen);
        {
            // 40 bytes is short of the 74 that the header plus one record need, so the first
            // append fails; leaving the block lifts the limit.
            FileSizeLimit limit(40);
            PressRelease(panel->InSave);
        }
        QCOMPARE(seen.count, 1);
        QCOMPARE(FileBytes(clientFile), QByteArray(8, '\0'));
        PressRelease(panel->InSave);
        // 74 = the 8-byte header + one 66-byte record, and the header now holds 112.50, the charge
        // for 90 minutes at 75.00.
        QCOMPARE(FileBytes(clientFile).size(), 74);
        QCOMPARE(FileBytes(clientFile).left(8), EncodeMoney(Cents(11250)));
        QCOMPARE(Global::TotalOutstanding, Cents(11250));
    }
};

FENDREL_TEST(PostingFailureTest)
#include "posting_failure_test.moc"
