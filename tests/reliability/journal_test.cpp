// The journal on its own: what start-up pays when there is none, an undo that
// cannot finish and is finished by the next start, and a damaged journal.

#include "core/data_file.h"
#include "core/file_calls.h"
#include "core/journal.h"
#include "core/layouts.h"
#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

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
                OverwriteDataFile(folder_ + "Tot.dat", EncodeMoney(Money::FromWhole(1)));
                OpenDataFile(folder_ + "Clients/Acme.dat");
                Slot(1).Seek(head_.size());
                Slot(1).Write(QByteArray(66, 'n'));
                Slot(1).Seek(0);
                Slot(1).WriteMoney(Money::FromWhole(2));
                Slot(1).Close();
                CreateDataFile(folder_ + "Clients/Newco.dat", QByteArray(8, '\0'));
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
    void noJournalCostsOneCall()
    {
        Prepare();
        int calls = 0;
        SetFileCallHook([&calls](const char*) {
            ++calls;
            return 0;
        });
        RecoverInterruptedChange(folder_);
        SetFileCallHook({});
        QCOMPARE(calls, 1);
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
