// The journal on its own: what an action and start-up pay when nothing is
// pending, the flushes each action makes, an undo that cannot finish and is
// finished by the next start, a damaged journal, an old file kept under a
// second name, and the hidden leftovers of stopped actions.

#include "data_folder.h"

#include "core/actions/account_actions.h"
#include "core/actions/posting.h"
#include "core/actions/recalculation.h"
#include "core/actions/recovery.h"
#include "core/disk/data_file.h"
#include "core/disk/file_calls.h"
#include "core/journal/journal.h"
#include "core/journal/journal_format.h"
#include "core/values/history_line.h"
#include "core/values/layouts.h"
#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <functional>
#include <unistd.h>

class JournalTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QString folder_;
    QByteArray whole_, head_;

    // Three files of one change: one rewritten whole, one appended to, one new.
    void Prepare()
    {
        folder_ = dir_.path() + QLatin1Char('/');
        QDir(folder_).removeRecursively();
        QDir().mkpath(folder_ + "Clients");
        whole_ = EncodeMoney(Money::FromWhole(95));
        head_ = EncodeMoney(Money::FromWhole(12)) + QByteArray(66, 'r');
        WriteFileBytes(folder_ + "Tot.dat", whole_);
        WriteFileBytes(folder_ + "Clients/Acme.dat", head_);
    }

    // Changes all three, then fails; with `stuck`, every call fails from then
    // on, the undo's too.
    DataFileError ChangeAndFail(bool stuck)
    {
        bool failing = false;
        SetFileCallHook([&failing](const char*) { return failing ? EIO : 0; });
        try {
            AllOrNothing(folder_, [&](JournaledChange& change) {
                change.Keep(folder_ + "Tot.dat");
                change.KeepHead(folder_ + "Clients/Acme.dat");
                change.Keep(folder_ + "Clients/Newco.dat");
                change.Begin();
                OverwriteDataFile(change.SpotOf(folder_ + "Tot.dat"), EncodeMoney(Money::FromWhole(1)));
                OpenDataFile(folder_ + "Clients/Acme.dat");
                Slot(1).Seek(head_.size());
                Slot(1).Write(QByteArray(66, 'n'));
                Slot(1).Seek(0);
                Slot(1).WriteMoney(Money::FromWhole(2));
                Slot(1).Close();
                CreateDataFile(change.SpotOf(folder_ + "Clients/Newco.dat"), QByteArray(8, '\0'));
                failing = stuck;
                throw DataFileError(DataFileError::Action::Write, folder_ + "Tot.dat", EIO);
            });
        } catch (const DataFileError& error) {
            SetFileCallHook({});
            return error;
        }
        SetFileCallHook({});
        return DataFileError(DataFileError::Action::Write, QString(), 0);
    }

    void CheckBefore()
    {
        QCOMPARE(FileBytes(folder_ + "Tot.dat"), whole_);
        QCOMPARE(FileBytes(folder_ + "Clients/Acme.dat"), head_);
        QVERIFY(!QFile::exists(folder_ + "Clients/Newco.dat"));
        QVERIFY(!QFile::exists(folder_ + ".journal"));
    }

private slots:
    // With nothing pending, an action pays one failed open before it starts;
    // start-up pays a fixed few calls whatever the size of the data: one look
    // for the previous version's marker, the data set's folders opened (here
    // the data folder, the clients folder, and a failed open of the staff
    // folder, which is missing), one
    // removal per hidden name that a stopped action can leave in a folder
    // that is there (a look for the missing archive for each of its two),
    // and the folders closed.
    void nothingPendingCostsFixedCalls()
    {
        Prepare();
        QStringList calls;
        SetFileCallHook([&calls](const char* call) {
            calls << QString::fromLatin1(call);
            return 0;
        });
        { JournaledChange change(folder_); }
        QCOMPARE(calls, QStringList{"open"});
        calls.clear();
        RecoverInterruptedChange(folder_);
        const QStringList startup = calls;
        // The data folder opened, its journal looked for, the marker looked
        // for, then each folder opened as its first hidden name is reached.
        const QStringList expected{"open",   "open",   "lstat",  "unlink", "unlink",
                                   "unlink", "open",   "unlink", "unlink", "open",
                                   "open",   "open",   "rmdir",  "close",  "close"};
        QCOMPARE(startup, expected);
        for (int i = 0; i < 300; ++i)
            WriteFileBytes(folder_ + QStringLiteral("Clients/Client %1.dat").arg(i), whole_);
        calls.clear();
        RecoverInterruptedChange(folder_);
        SetFileCallHook({});
        QCOMPARE(calls, startup);
    }

    // A stopped change whose history line (its commit record) stands whole
    // is finished by the next start, since every other file was on disk
    // before the line was written; with the line cut, missing or followed by
    // more, the change is put back. The journal is left behind by a posting
    // whose journal could not be removed, which stands all the same.
    void stoppedChangeIsFinishedWhenItsRecordStands_data()
    {
        QTest::addColumn<QByteArray>("afterTheRecord"); // how the history's end is left
        QTest::addColumn<bool>("finished");
        QTest::newRow("the record whole") << QByteArray("whole") << true;
        QTest::newRow("its last byte cut") << QByteArray("cut") << false;
        QTest::newRow("a byte more") << QByteArray("more") << false;
    }
    void stoppedChangeIsFinishedWhenItsRecordStands()
    {
        QFETCH(QByteArray, afterTheRecord);
        QFETCH(bool, finished);
        folder_ = dir_.path() + QLatin1Char('/');
        QDir(folder_).removeRecursively();
        WriteFixture(folder_);
        const QString history = folder_ + ".history/2024-05.csv";
        QVERIFY(QDir().mkpath(folder_ + ".history"));
        WriteFileBytes(history, kHistoryHeader);
        const Snapshot before = TakeSnapshot(folder_);
        const DataFolders folders = DataFoldersIn(folder_);
        const PostingRequest request{folders,          "Acme", "Design", Money::FromWhole(75), 90,
                                     Money::FromWhole(95), Money::FromUnits(1075000)};
        SetFileCallHook([](const char* call) { return std::strcmp(call, "unlink") == 0 ? EIO : 0; });
        const Posting posting = PostCharge(request, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        SetFileCallHook({});
        QCOMPARE(posting.refusal.kind(), RefusalKind::None);
        QVERIFY(QFile::exists(folder_ + ".journal"));
        Snapshot after = TakeSnapshot(folder_);
        after.remove(".journal");

        QFile file(history);
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (afterTheRecord != "whole")
            QVERIFY(file.resize(file.size() + (afterTheRecord == "cut" ? -1 : 1)));
        file.close();
        RecoverInterruptedChange(folder_);
        const Snapshot now = TakeSnapshot(folder_);
        QVERIFY(!QFile::exists(folder_ + ".journal"));
        const Snapshot& expected = finished ? after : before;
        QVERIFY2(now == expected, qPrintable(Difference(now, expected)));
    }

    // Each action flushes exactly what its guarantees need (core/journal/journal.h
    // gives the reason for each): one flush fewer loses durability that no
    // other test can see, one more costs a disk's round trip. The month's
    // history file is there already, as for every action but a month's
    // first.
    void eachActionFlushesWhatItsGuaranteesNeed_data()
    {
        using Action = std::function<void(const DataFolders&)>;
        QTest::addColumn<bool>("recalculation"); // the fixture for Recalculate
        QTest::addColumn<bool>("firstOfMonth");  // no history file yet, nor its folder
        QTest::addColumn<Action>("action");
        QTest::addColumn<int>("flushes");
        QTest::addColumn<int>("runs"); // the flushes of the last run count
        const QDateTime moment(QDate(2024, 5, 6), QTime(7, 8, 9));
        const Money acme = Money::FromWhole(95), total = Money::FromUnits(1075000);
        const auto post = [=](const DataFolders& folders) {
            const PostingRequest request{folders, "Acme", "Design", Money::FromWhole(75), 90,
                                         acme, total};
            QCOMPARE(PostCharge(request, moment).refusal.kind(), RefusalKind::None);
        };
        const auto recalculate = [=](const DataFolders& folders) {
            RecalculateBills(folders, ListDataFiles(folders.clients, UnreadableFolder::Throws),
                             "Acme", moment);
        };
        // Journal (2), the account file, Tot.dat, the history line (the
        // commit record: the journal's removal needs no flush).
        QTest::newRow("post") << false << false << Action(post) << 5 << 1;
        // And the data folder for the history folder made, that folder for
        // the history file made.
        QTest::newRow("post, first of a month") << false << true << Action(post) << 7 << 1;
        // Journal (2), the new file, its folder, the history.
        QTest::newRow("add client") << false << false << Action([=](const DataFolders& folders) {
            QVERIFY(!AddClient(folders, "Newco", total, moment));
        }) << 5 << 1;
        QTest::newRow("add rate") << false << false << Action([=](const DataFolders& folders) {
            QVERIFY(!AddRate(folders, "Legal", "60", total, moment));
        }) << 5 << 1;
        // Journal (2), the rate written in place, the history.
        QTest::newRow("change rate") << false << false << Action([=](const DataFolders& folders) {
            ChangeRate(folders, "Design", "90", total, moment);
        }) << 4 << 1;
        // Journal (2), the staff folder, the history.
        QTest::newRow("delete rate") << false << false << Action([=](const DataFolders& folders) {
            DeleteRate(folders, "Design", total, moment);
        }) << 4 << 1;
        // Journal (2), the emptied account under its hidden name, Tot.dat,
        // the clients folder, the archive, the history; and, the first time,
        // the clients folder for the archive folder made.
        QTest::newRow("reset") << false << false << Action([=](const DataFolders& folders) {
            ResetClient(folders, "Acme", acme, total, moment);
        }) << 8 << 1;
        QTest::newRow("delete") << false << false << Action([=](const DataFolders& folders) {
            DeleteClient(folders, "Acme", acme, total, moment);
        }) << 7 << 1;
        // Nothing to archive: the account written in place, or removed.
        QTest::newRow("reset, never charged") << false << false << Action([=](const DataFolders& folders) {
            ResetClient(folders, "Beta", Money{}, total, moment);
        }) << 5 << 1;
        QTest::newRow("delete, never charged") << false << false << Action([=](const DataFolders& folders) {
            DeleteClient(folders, "Beta", Money{}, total, moment);
        }) << 5 << 1;
        // The file system once for the new accounts, journal (2), Tot.dat,
        // the clients and staff folders, the history (its lines written at
        // once).
        QTest::newRow("recalculate") << true << false << Action(recalculate) << 7 << 1;
        // Run a second time, it replaces no account file, removes no rate
        // file and writes no history line: journal (2), Tot.dat, the
        // journal's removal.
        QTest::newRow("recalculate, nothing to replace") << true << false << Action(recalculate) << 4 << 2;
    }
    void eachActionFlushesWhatItsGuaranteesNeed()
    {
        QFETCH(bool, recalculation);
        QFETCH(bool, firstOfMonth);
        QFETCH(std::function<void(const DataFolders&)>, action);
        QFETCH(int, flushes);
        QFETCH(int, runs);
        folder_ = dir_.path() + QLatin1Char('/');
        QDir(folder_).removeRecursively();
        if (recalculation)
            WriteRecalculationFixture(folder_);
        else
            WriteFixture(folder_);
        if (!firstOfMonth) {
            QVERIFY(QDir().mkpath(folder_ + ".history"));
            WriteFileBytes(folder_ + ".history/2024-05.csv", kHistoryHeader);
        }
        const DataFolders folders = DataFoldersIn(folder_);
        for (int run = 1; run < runs; ++run)
            action(folders);
        int flushed = 0;
        SetFileCallHook([&flushed](const char* call) {
            flushed += std::strcmp(call, "fsync") == 0 || std::strcmp(call, "fdatasync") == 0
                       || std::strcmp(call, "syncfs") == 0;
            return 0;
        });
        action(folders);
        SetFileCallHook({});
        QVERIFY(!QFile::exists(folder_ + ".journal"));
        QVERIFY(QFile::exists(folder_ + ".history/2024-05.csv"));
        QCOMPARE(flushed, flushes);
    }

    // A posting opens and looks at each file once, from keeping its old
    // state to its flushed new one, and makes no call that its guarantee
    // does not need: the rate file looked at by its path; the data set's
    // folders opened; the account, Tot.dat and the history kept open from
    // their first reading; the journal written and flushed under its name,
    // its folder flushed; each file written and flushed; the journal
    // removed; everything closed.
    void postingMakesTheCallsItsGuaranteeNeeds()
    {
        folder_ = dir_.path() + QLatin1Char('/');
        QDir(folder_).removeRecursively();
        WriteFixture(folder_);
        QVERIFY(QDir().mkpath(folder_ + ".history"));
        WriteFileBytes(folder_ + ".history/2024-05.csv", kHistoryHeader);
        const DataFolders folders = DataFoldersIn(folder_);
        const PostingRequest request{folders, "Acme", "Design", Money::FromWhole(75), 90,
                                     Money::FromWhole(95), Money::FromUnits(1075000)};
        QStringList calls;
        SetFileCallHook([&calls](const char* call) {
            calls << QString::fromLatin1(call);
            return 0;
        });
        const Posting posting = PostCharge(request, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        SetFileCallHook({});
        QCOMPARE(posting.refusal.kind(), RefusalKind::None);
        const QStringList expected{
            "lstat",                                             // the rate file
            "open",                                              // no journal pending
            "open", "open",                                      // the data and clients folders
            "open", "fstat", "pread",                            // the account's head
            "open", "fstat", "pread",                            // Tot.dat
            "open", "open", "fstat", "pread", "pread",           // the history's head and end
            "open", "pwrite", "fdatasync", "close", "fsync",     // the journal, its folder
            "pwrite", "pwrite", "fdatasync",                     // the record, the header
            "pwrite", "fdatasync",                               // Tot.dat
            "pwrite", "fdatasync",                               // the history line
            "unlink",                                            // the journal
            "close", "close", "close", "close", "close", "close"};
        QCOMPARE(calls, expected);
    }

    // What stopped actions leave goes at the next start; a link in such a
    // place goes itself, and what it points at stays.
    void leftoversAreRemoved_data()
    {
        QTest::addColumn<QStringList>("leftovers");
        QTest::newRow("journal being written") << QStringList{".journal.tmp"};
        QTest::newRow("new files of Add")
            << QStringList{"Clients/.creating.tmp", "Staff/.creating.tmp",
                           "Clients/.archive/.creating.tmp"};
        QTest::newRow("whole-file replacements")
            << QStringList{".replacing.tmp", "Clients/.replacing.tmp"};
        QTest::newRow("a recalculation before its journal")
            << QStringList{"Clients/.recalc/0.new", "Clients/.recalc/0.old"};
        QTest::newRow("a link in the recalculation's place") << QStringList{"Clients/.recalc"};
        QTest::newRow("a folder inside the recalculation's folder")
            << QStringList{"Clients/.recalc/inner/0.new", "Clients/.recalc/inner/deeper/x"};
    }
    void leftoversAreRemoved()
    {
        QFETCH(QStringList, leftovers);
        Prepare();
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath("target");
        WriteFileBytes(target, "kept");
        for (const QString& leftover : leftovers) {
            QDir().mkpath(QFileInfo(folder_ + leftover).path());
            if (leftover == "Clients/.recalc")
                QVERIFY(QFile::link(elsewhere.path(), folder_ + leftover));
            else if (leftover.endsWith(".old")) // a second name of an account file
                QVERIFY(::link(QFile::encodeName(folder_ + "Clients/Acme.dat").constData(),
                               QFile::encodeName(folder_ + leftover).constData())
                        == 0);
            else
                WriteFileBytes(folder_ + leftover, "left");
        }
        RecoverInterruptedChange(folder_);
        for (const QString& leftover : leftovers)
            QVERIFY2(!QFileInfo(folder_ + leftover).exists()
                         && !QFileInfo(folder_ + leftover).isSymLink(),
                     qPrintable(leftover));
        QVERIFY(!QFileInfo::exists(folder_ + "Clients/.recalc"));
        QCOMPARE(FileBytes(target), QByteArray("kept"));
        QCOMPARE(FileBytes(folder_ + "Tot.dat"), whole_);
        QCOMPARE(FileBytes(folder_ + "Clients/Acme.dat"), head_);
    }

    // A file replaced by a rename is put back from its second name, which
    // stays for as long as the journal needs it, whatever fails meanwhile.
    void fileKeptUnderASecondName()
    {
        Prepare();
        const QString acme = folder_ + "Clients/Acme.dat";
        const QString kept = folder_ + "Clients/.recalc/0.old";
        const QString waiting = folder_ + "Clients/.recalc/0.new";
        QVERIFY(QDir().mkpath(folder_ + "Clients/.recalc"));
        bool failing = false;
        SetFileCallHook([&failing](const char*) { return failing ? EIO : 0; });
        try {
            AllOrNothing(folder_, [&](JournaledChange& change) {
                change.KeepLinked(acme, kept, head_);
                change.Begin();
                WriteFileBytes(waiting, "new");
                QVERIFY(::rename(QFile::encodeName(waiting).constData(),
                                 QFile::encodeName(acme).constData())
                        == 0);
                failing = true; // the undo fails too
                throw DataFileError(DataFileError::Action::Write, acme, EIO);
            });
        } catch (const DataFileError& error) {
            QVERIFY(error.undoPending());
        }
        QCOMPARE(FileBytes(acme), QByteArray("new"));
        QCOMPARE(FileBytes(kept), head_);

        // A start whose putting back fails removes no leftover: the second
        // name is still needed.
        failing = false;
        SetFileCallHook([](const char* call) { return std::strcmp(call, "rename") == 0 ? EIO : 0; });
        QVERIFY_THROWS_EXCEPTION(DataFileError, RecoverInterruptedChange(folder_));
        QCOMPARE(FileBytes(kept), head_);
        SetFileCallHook({});
        RecoverInterruptedChange(folder_);
        CheckBefore();
        QVERIFY(!QFileInfo::exists(folder_ + "Clients/.recalc"));
    }

    // Committed: the second name goes with the journal.
    void secondNameGoesAtCommit()
    {
        Prepare();
        const QString acme = folder_ + "Clients/Acme.dat";
        const QString kept = folder_ + "Clients/.kept";
        AllOrNothing(folder_, [&](JournaledChange& change) {
            change.KeepLinked(acme, kept, head_);
            change.Begin();
            WriteFileBytes(folder_ + "Clients/.new", "new");
            QVERIFY(::rename(QFile::encodeName(folder_ + "Clients/.new").constData(),
                             QFile::encodeName(acme).constData())
                    == 0);
        });
        QCOMPARE(FileBytes(acme), QByteArray("new"));
        QVERIFY(!QFileInfo::exists(kept));
        QVERIFY(!QFileInfo::exists(folder_ + ".journal"));
    }

    void failureIsUndoneAtOnce()
    {
        Prepare();
        const DataFileError error = ChangeAndFail(false);
        QCOMPARE(error.errorNumber(), EIO);
        QVERIFY(!error.undoPending());
        QVERIFY(error.UserMessage().endsWith("Nothing was changed."));
        CheckBefore();
    }

    void undoThatKeepsFailingIsFinishedAtTheNextStart()
    {
        Prepare();
        const DataFileError error = ChangeAndFail(true);
        QVERIFY(error.undoPending());
        QVERIFY2(error.UserMessage().contains("Please restart the program"),
                 qPrintable(error.UserMessage()));
        // Still changed, with the journal beside the files.
        QVERIFY(QFile::exists(folder_ + ".journal"));
        QCOMPARE(FileBytes(folder_ + "Clients/Acme.dat").size(), head_.size() + 66);
        RecoverInterruptedChange(folder_);
        CheckBefore();
        // Once more changes nothing: the journal is gone.
        RecoverInterruptedChange(folder_);
        CheckBefore();
    }

    void nextActionFinishesTheUndoFirst()
    {
        Prepare();
        QVERIFY(ChangeAndFail(true).undoPending());
        AllOrNothing(folder_, [&](JournaledChange& change) {
            // The files are back before this action sees them.
            QCOMPARE(change.Keep(folder_ + "Tot.dat"), std::optional<QByteArray>(whole_));
        });
        CheckBefore();
    }

    // A stop while the journal was written leaves its beginning under its
    // name, never more: no file had changed, so the next start removes it
    // and reports nothing.
    void journalCutShortNeverBegan_data()
    {
        QTest::addColumn<int>("keep"); // bytes of the whole journal left; -n: all but n
        QTest::newRow("nothing written") << 0;
        QTest::newRow("part of its first line") << 7;
        QTest::newRow("within an entry") << 40;
        QTest::newRow("the checksum cut") << -3;
    }
    void journalCutShortNeverBegan()
    {
        QFETCH(int, keep);
        Prepare();
        JournalEntry total;
        total.kind = JournalEntry::Kind::Whole;
        total.relative = "Tot.dat";
        total.bytes = whole_;
        JournalEntry account;
        account.kind = JournalEntry::Kind::Head;
        account.relative = "Clients/Acme.dat";
        account.bytes = head_.left(8);
        account.length = head_.size();
        const QByteArray journal = EncodeJournal({total, account});
        WriteFileBytes(folder_ + ".journal", journal.left(keep >= 0 ? keep : journal.size() + keep));
        RecoverInterruptedChange(folder_);
        CheckBefore();
        QVERIFY(!QFile::exists(folder_ + ".journal.damaged"));
    }

    void damagedJournalIsSetAside()
    {
        Prepare();
        QVERIFY(ChangeAndFail(true).undoPending());
        QByteArray journal = FileBytes(folder_ + ".journal");
        journal[journal.size() / 2] = static_cast<char>(journal[journal.size() / 2] ^ 0x01);
        WriteFileBytes(folder_ + ".journal", journal);
        try {
            RecoverInterruptedChange(folder_);
            QFAIL("a damaged journal was used");
        } catch (const DataFileError& error) {
            QCOMPARE(error.errorNumber(), EBADMSG);
            QCOMPARE(error.path(), folder_ + ".journal");
        }
        QVERIFY(!QFile::exists(folder_ + ".journal"));
        QCOMPARE(FileBytes(folder_ + ".journal.damaged"), journal);
        // Nothing was put back from states that cannot be trusted.
        QCOMPARE(FileBytes(folder_ + "Clients/Acme.dat").size(), head_.size() + 66);
        RecoverInterruptedChange(folder_);
    }
};

FENDREL_TEST(JournalTest)
#include "journal_test.moc"
