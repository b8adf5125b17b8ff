// What a start or an action meets in the data folder that the program did
// not leave there: a pipe or a folder in the journal's or a data file's
// place, and journals that would turn the program against the user. Each
// runs in a real process (reliability_probe), bounded in time, so that a
// start that hangs fails instead of waiting for ever.

#include "data_folder.h"
#include "probe_run.h"

#include "core/journal/journal_format.h"
#include "core/values/history_line.h"
#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Long enough for any start on a loaded machine, short enough that a start
// that blocks fails the test soon.
constexpr int kProbeTimeoutMs = 30000;

// The kind of what stands at `path`, without following a link: 'f' a file,
// 'd' a folder, 'p' a pipe, 'l' a link, '-' nothing.
char KindAt(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return '-';
    if (S_ISREG(info.st_mode))
        return 'f';
    if (S_ISDIR(info.st_mode))
        return 'd';
    if (S_ISFIFO(info.st_mode))
        return 'p';
    if (S_ISLNK(info.st_mode))
        return 'l';
    return '?';
}

// Puts a pipe or an empty folder at `path`, in place of whatever was there.
bool Place(const QString& path, char kind)
{
    QFile::remove(path);
    const QByteArray name = QFile::encodeName(path);
    return kind == 'p' ? ::mkfifo(name.constData(), 0600) == 0
                       : ::mkdir(name.constData(), 0700) == 0;
}

// A journal with one entry, written whole as the program writes one, so that
// only what it says can be wrong with it.
void PlantJournal(const QString& dataFolder, const JournalEntry& entry)
{
    WriteFileBytes(dataFolder + ".journal", EncodeJournal({entry}));
}

// A month of the history longer than one action appends: forty postings.
QByteArray PlantedHistory()
{
    QByteArray history = kHistoryHeader;
    for (int i = 0; i < 40; ++i)
        history += "2026-12-01T09:00:00+01:00,post,Acme,Design,60,75.00,95.00,107.50\r\n";
    return history;
}

JournalEntry::Kind KindNamed(const QString& name)
{
    using Kind = JournalEntry::Kind;
    return name == "whole" ? Kind::Whole
         : name == "head"  ? Kind::Head
         : name == "linked" ? Kind::Linked
         : name == "record" ? Kind::Record
                            : Kind::Absent;
}

} // namespace

class PlantedJournalTest : public QObject {
    Q_OBJECT
private slots:
    // Something that is not a regular file in a data file's place is
    // refused, without blocking, with a message naming it; it stays as it is,
    // and so does every file.
    void notAFileInADataFilesPlace_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message"); // part of the one message
        const QString refused = QStringLiteral("\" cannot be");
        // clang-format off
        QTest::newRow("pipe as Tot.dat at start")   << "Tot.dat"          << "recover" << "Tot.dat" + refused;
        QTest::newRow("pipe as Tot.dat, Post")      << "Tot.dat"          << "post"    << "Tot.dat" + refused;
        QTest::newRow("pipe as the account, Reset") << "Clients/Acme.dat" << "reset"   << "Clients/Acme.dat" + refused;
        QTest::newRow("pipe as the rate, Change")   << "Staff/Design.dat" << "change"  << "Staff/Design.dat" + refused;
        // Posting tells a damaged account file by its client's name.
        QTest::newRow("pipe as the account, Post")  << "Clients/Acme.dat" << "post"    << "\"Acme\" is missing or damaged";
        // clang-format on
    }
    void notAFileInADataFilesPlace()
    {
        QFETCH(QString, file);
        QFETCH(QString, action);
        QFETCH(QString, message);
        QTemporaryDir home;
        const QString data = home.path() + "/Tarvo Software/Quillet/";
        WriteFixture(data);
        QFile::remove(data + file);
        const Snapshot before = TakeSnapshot(data);
        QVERIFY(Place(data + file, 'p'));

        const ProbeRun run = RunProbe(home.path(), action, QString(), kProbeTimeoutMs);
        QVERIFY2(run.finished, "the probe blocked on the pipe");
        QVERIFY(!run.killed);
        QCOMPARE(run.messages.size(), 1);
        QVERIFY2(run.messages.first().contains(message),
                 qPrintable(run.messages.first()));

        QCOMPARE(KindAt(data + file), 'p');
        QFile::remove(data + file);
        const Snapshot after = TakeSnapshot(data);
        QVERIFY2(after == before, qPrintable(Difference(before, after)));
    }

    // A pipe or a folder in the journal's place is no journal the program
    // wrote: it is set aside as a damaged journal, with a message, without
    // blocking; nothing is put back from it, and the next start is clean.
    void notAFileInTheJournalsPlace_data()
    {
        QTest::addColumn<char>("kind");
        QTest::newRow("pipe") << 'p';
        QTest::newRow("folder") << 'd';
    }
    void notAFileInTheJournalsPlace()
    {
        QFETCH(char, kind);
        QTemporaryDir home;
        const QString data = home.path() + "/Tarvo Software/Quillet/";
        WriteFixture(data);
        const Snapshot before = TakeSnapshot(data);
        QVERIFY(Place(data + ".journal", kind));

        const ProbeRun run = RunProbe(home.path(), "recover", QString(), kProbeTimeoutMs);
        QVERIFY2(run.finished, "the start blocked on the journal");
        QCOMPARE(run.messages.size(), 1);
        QVERIFY2(run.messages.first().contains(".journal\" cannot be read"),
                 qPrintable(run.messages.first()));
        QCOMPARE(KindAt(data + ".journal"), '-');
        QCOMPARE(KindAt(data + ".journal.damaged"), kind);

        const ProbeRun next = RunProbe(home.path(), "recover", QString(), kProbeTimeoutMs);
        QVERIFY(next.finished);
        QVERIFY2(next.messages.isEmpty(), qPrintable(next.messages.join(" / ")));
        QCOMPARE(next.exitCode, 0);
        QVERIFY(QDir().rmdir(data + ".journal.damaged") || QFile::remove(data + ".journal.damaged"));
        const Snapshot after = TakeSnapshot(data);
        QVERIFY2(after == before, qPrintable(Difference(before, after)));
    }

    // Journals that would reach outside the data set or keep the program
    // from starting. None is trusted further than an action could have
    // written it: it is set aside as ".journal.damaged" with one message,
    // nothing outside the data folder is touched, no file grows, and the
    // next start is clean.
    void journalThatCannotBePutBack_data()
    {
        QTest::addColumn<QString>("kind");     // of the one entry: absent, whole, head, linked, record
        QTest::addColumn<QString>("relative"); // the file it names
        QTest::addColumn<QString>("kept");     // a linked entry's second name
        QTest::addColumn<qint64>("length");    // a head entry's old length; a whole entry's, 0: 8
        QTest::addColumn<QString>("link");     // made a link to the folder outside (or its file)
        QTest::addColumn<QString>("message");  // part of the one message
        const QString damaged = QStringLiteral(".journal\" cannot be read");
        // clang-format off
        QTest::newRow("outside through a linked folder, removing")
            << "absent" << "evil/victim.txt" << "" << qint64(0) << "evil" << damaged;
        QTest::newRow("outside through a linked folder, writing")
            << "whole" << "evil/victim.txt" << "" << qint64(0) << "evil" << damaged;
        QTest::newRow("outside through a linked folder, as a second name")
            << "linked" << "Clients/Acme.dat" << "evil/victim.txt" << qint64(0) << "evil" << damaged;
        QTest::newRow("a folder the program never makes")
            << "whole" << "Nowhere/Acme.dat" << "" << qint64(0) << "" << damaged;
        QTest::newRow("the clients folder itself")
            << "absent" << "Clients" << "" << qint64(0) << "" << damaged;
        QTest::newRow("a hidden name")
            << "whole" << "Clients/.creating.tmp" << "" << qint64(0) << "" << damaged;
        QTest::newRow("the archive, written")
            << "whole" << "Clients/.archive/Acme.dat" << "" << qint64(0) << "" << damaged;
        // More than an action could have written: a posting appends one
        // record to the account whose length it keeps, and no journal is
        // larger than the files it can name (a fixture of some hundred bytes).
        QTest::newRow("an account grown to 1 TiB")
            << "head" << "Clients/Acme.dat" << "" << (qint64(1) << 40) << "" << damaged;
        QTest::newRow("an account grown by one record")
            << "head" << "Clients/Acme.dat" << "" << qint64(8 + 3 * 66) << "" << damaged;
        QTest::newRow("an account cut by two records")
            << "head" << "Clients/Acme.dat" << "" << qint64(8) << "" << damaged;
        // The history only ever loses what one action appended: a line for
        // each file its journal keeps, after a new file's header.
        QTest::newRow("the history grown")
            << "head" << ".history/2026-12.csv" << "" << qint64(PlantedHistory().size() + 100)
            << "" << damaged;
        QTest::newRow("the history cut by more than an action appends")
            << "head" << ".history/2026-12.csv" << "" << qint64(kHistoryHeader.size()) << ""
            << damaged;
        QTest::newRow("the history removed")
            << "absent" << ".history/2026-12.csv" << "" << qint64(0) << "" << damaged;
        QTest::newRow("the history written whole")
            << "whole" << ".history/2026-12.csv" << "" << qint64(0) << "" << damaged;
        // A commit record only stands for a history file the journal keeps:
        // alone, it would finish a change that kept nothing.
        QTest::newRow("a commit record with no file kept")
            << "record" << ".history/2026-12.csv" << "" << qint64(PlantedHistory().size()) << ""
            << damaged;
        QTest::newRow("a commit record for an account")
            << "record" << "Clients/Acme.dat" << "" << qint64(8 + 2 * 66) << "" << damaged;
        QTest::newRow("Tot.dat of 2 MiB")
            << "whole" << "Tot.dat" << "" << (qint64(2) << 20) << ""
            << ".journal\" cannot be read: File too large";
        // Entries an action writes, for files that cannot be put back: the
        // others are, and the message names the one that is not.
        QTest::newRow("Tot.dat replaced by a link")
            << "whole" << "Tot.dat" << "" << qint64(0) << "Tot.dat" << "Tot.dat\" is a link";
        // The clients folder may be a link; a folder below it may not.
        QTest::newRow("the archive replaced by a link")
            << "absent" << "Clients/.archive/victim.txt" << "" << qint64(0) << "Clients/.archive"
            << "Clients/.archive/victim.txt\"";
        // clang-format on
    }
    void journalThatCannotBePutBack()
    {
        QFETCH(QString, kind);
        QFETCH(QString, relative);
        QFETCH(QString, kept);
        QFETCH(qint64, length);
        QFETCH(QString, link);
        QFETCH(QString, message);
        const QString damaged = QStringLiteral(".journal\" cannot be read");
        QTemporaryDir home;
        QTemporaryDir outside;
        const QString data = home.path() + "/Tarvo Software/Quillet/";
        WriteFixture(data);
        if (relative.startsWith(kHistoryFolder)) {
            QVERIFY(QDir().mkpath(data + kHistoryFolder));
            WriteFileBytes(data + relative, PlantedHistory());
        }
        const QString canary = outside.filePath("victim.txt");
        WriteFileBytes(canary, "canary");
        if (link == "Tot.dat") {
            QVERIFY(QFile::remove(data + "Tot.dat"));
            QVERIFY(QFile::link(canary, data + "Tot.dat"));
        } else if (!link.isEmpty()) {
            QVERIFY(QFile::link(outside.path(), data + link));
        }
        const Snapshot before = TakeSnapshot(data);
        JournalEntry entry;
        entry.kind = KindNamed(kind);
        entry.relative = QFile::encodeName(relative);
        entry.length = length;
        if (entry.kind == JournalEntry::Kind::Whole)
            entry.bytes = length == 0 ? QByteArray("written!") : QByteArray(length, 'w');
        else if (entry.kind == JournalEntry::Kind::Head)
            entry.bytes = FileBytes(data + relative).left(8);
        else if (entry.kind == JournalEntry::Kind::Linked)
            entry.bytes = QFile::encodeName(kept);
        else if (entry.kind == JournalEntry::Kind::Record)
            entry.bytes = "2026-12-02T09:00:00+01:00,post,Acme,Design,60,75.00,170.00,182.50\r\n";
        PlantJournal(data, entry);
        const QByteArray journal = FileBytes(data + ".journal");

        const ProbeRun run = RunProbe(home.path(), "recover", QString(), kProbeTimeoutMs);
        QVERIFY(run.finished && !run.killed);
        QCOMPARE(run.messages.size(), 1);
        QVERIFY2(run.messages.first().contains(message), qPrintable(run.messages.first()));
        if (!message.startsWith(".journal"))
            QVERIFY2(run.messages.first().contains("set aside as \"" + data + ".journal.damaged\""),
                     qPrintable(run.messages.first()));
        QVERIFY(!QFileInfo::exists(data + ".journal"));
        QCOMPARE(FileBytes(data + ".journal.damaged"), journal);

        // The journal stops no start any more. A link in Tot.dat's place is
        // still refused, as at any start.
        const ProbeRun next = RunProbe(home.path(), "recover", QString(), kProbeTimeoutMs);
        QVERIFY(next.finished);
        if (link == "Tot.dat") {
            QCOMPARE(next.messages.size(), 1);
            QVERIFY2(next.messages.first().contains("Tot.dat\" is a link")
                         && !next.messages.first().contains("restart"),
                     qPrintable(next.messages.first()));
        } else {
            QVERIFY2(next.messages.isEmpty(), qPrintable(next.messages.join(" / ")));
            QCOMPARE(next.exitCode, 0);
        }

        // Nothing outside was touched or made.
        QCOMPARE(FileBytes(canary), QByteArray("canary"));
        QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                | QDir::System),
                 QStringList{"victim.txt"});
        QVERIFY(QFile::remove(data + ".journal.damaged"));
        const Snapshot after = TakeSnapshot(data);
        QVERIFY2(after == before, qPrintable(Difference(before, after)));
    }

    // A journal far larger than the data folder (1 GiB, sparse: no disk is
    // used) is set aside without being read.
    void oversizedJournalIsNotRead()
    {
        QTemporaryDir home;
        const QString data = home.path() + "/Tarvo Software/Quillet/";
        WriteFixture(data);
        const Snapshot before = TakeSnapshot(data);
        const qint64 length = qint64(1) << 30;
        JournalEntry entry;
        entry.relative = "Tot.dat";
        WriteFileBytes(data + ".journal", EncodeJournal({entry}));
        QVERIFY(QFile(data + ".journal").resize(length));

        const ProbeRun run = RunProbe(home.path(), "recover", QString(), kProbeTimeoutMs);
        QVERIFY(run.finished && !run.killed);
        QCOMPARE(run.messages.size(), 1);
        QVERIFY2(run.messages.first().contains(".journal\" cannot be read: File too large"),
                 qPrintable(run.messages.first()));
        QVERIFY(!QFileInfo::exists(data + ".journal"));
        QCOMPARE(QFileInfo(data + ".journal.damaged").size(), length);
        QVERIFY(QFile::remove(data + ".journal.damaged"));
        const Snapshot after = TakeSnapshot(data);
        QVERIFY2(after == before, qPrintable(Difference(before, after)));
    }
};

FENDREL_TEST(PlantedJournalTest)
#include "planted_journal_test.moc"
