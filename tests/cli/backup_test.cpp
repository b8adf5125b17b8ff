// `backup` and `restore-backup` through the real fendrel-cli: a backup taken
// while a posting stands half done holds the files as before it and comes
// back whole and sound; archives that are damaged, cut short or hostile
// (paths out of the folder, links, devices, huge sizes) are refused with a
// message, and nothing is left beside the target or outside it.

#include "cli/cli_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <archive.h>
#include <archive_entry.h>
#include <sys/sysmacros.h>
#include <zlib.h>

namespace {

// One entry of an archive made by hand.
struct Entry {
    Entry(QByteArray path, unsigned type, QByteArray bytes = {}, QByteArray link = {}, bool hardLink = false)
        : path(std::move(path)), type(type), bytes(std::move(bytes)), link(std::move(link)), hardLink(hardLink)
    {
    }
    QByteArray path;
    unsigned type;
    QByteArray bytes;
    QByteArray link; // a symbolic link's target, or the file a hard link names
    bool hardLink;
};

QByteArray MakeTar(const std::vector<Entry>& entries, bool gzip)
{
    QTemporaryDir scratch;
    const QByteArray path = QFile::encodeName(scratch.filePath("made.tar"));
    archive* writer = archive_write_new();
    archive_write_set_format_pax_restricted(writer);
    if (gzip)
        archive_write_add_filter_gzip(writer);
    archive_write_open_filename(writer, path.constData());
    for (const Entry& one : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, one.path.constData());
        archive_entry_set_filetype(entry, one.type);
        archive_entry_set_perm(entry, 0644);
        if (one.type == AE_IFCHR)
            archive_entry_set_rdev(entry, makedev(1, 3));
        if (one.type == AE_IFLNK)
            archive_entry_set_symlink(entry, one.link.constData());
        if (one.hardLink)
            archive_entry_set_hardlink(entry, one.link.constData());
        archive_entry_set_size(entry, one.type == AE_IFREG && !one.hardLink ? one.bytes.size() : 0);
        archive_write_header(writer, entry);
        if (!one.bytes.isEmpty() && !one.hardLink)
            archive_write_data(writer, one.bytes.constData(), size_t(one.bytes.size()));
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
    return FileBytes(QFile::decodeName(path));
}

// The fixture's data set as a backup holds it, folders first.
std::vector<Entry> SoundEntries()
{
    QTemporaryDir scratch;
    const QString folder = scratch.path() + "/data/";
    WriteCliFixture(folder);
    std::vector<Entry> entries{{"Clients/", AE_IFDIR}, {"Clients/.archive/", AE_IFDIR},
                               {"Staff/", AE_IFDIR}, {".history/", AE_IFDIR}};
    const FolderSnapshot files = SnapshotOf(folder, SnapshotWay{.folders = false, .throughLinks = false, .bySize = {}});
    for (auto file = files.begin(); file != files.end(); ++file)
        entries.push_back({file.key().toUtf8(), AE_IFREG, file.value()});
    return entries;
}

QByteArray Gzip(const QByteArray& bytes)
{
    z_stream stream {};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// A plain tar whose entry `name` claims `size` bytes but holds a few: its
// header's size field rewritten, and the header's sum with it.
QByteArray WithClaimedSize(const QByteArray& tar, const QByteArray& name, qint64 size)
{
    QByteArray out = tar;
    for (qsizetype at = 0; at + 512 <= out.size(); at += 512) {
        if (!out.mid(at, 100).startsWith(name + '\0'))
            continue;
        const QByteArray field = QByteArray::number(size, 8).rightJustified(11, '0') + '\0';
        out.replace(at + 124, 12, field);
        out.replace(at + 148, 8, QByteArray(8, ' '));
        unsigned sum = 0;
        for (int i = 0; i < 512; ++i)
            sum += static_cast<unsigned char>(out[at + i]);
        out.replace(at + 148, 8, QByteArray::number(sum, 8).rightJustified(6, '0') + QByteArray("\0 ", 2));
        return out;
    }
    qFatal("no entry %s", name.constData());
}

QString Folder(const CliSession& session, const QString& name)
{
    return session.work.path() + QLatin1Char('/') + name + QLatin1Char('/');
}

} // namespace

class BackupTest : public QObject {
    Q_OBJECT

private slots:
    // Taken while a posting stands half done: the backup holds the files as
    // they were before it, changes nothing in the data folder, and comes
    // back byte for byte into a missing folder and into an empty one; a
    // folder that holds anything is never restored over.
    void backupOfHalfDonePostingRestores()
    {
        CliSession session;
        const QString folder = Folder(session, "data");
        WriteCliFixture(folder);
        const auto before = SnapshotOf(folder);
        StopPosting(folder, false);
        const auto stopped = SnapshotOf(folder);
        const QString backup = session.work.filePath("office.tar.gz");

        CliRun run = RunCli(session, {"--data", folder, "backup", backup});
        QVERIFY2(run.exitCode == 0, qPrintable(run.output + run.error));
        QVERIFY2(run.output.contains("read back and checked"), run.output.constData());
        QCOMPARE(SnapshotOf(folder), stopped);
        // Nothing but the data folder and the backup beside it.
        QCOMPARE(QDir(session.work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"data", "office.tar.gz"}));

        for (const bool made : {false, true}) {
            const QString target = Folder(session, made ? "empty" : "missing");
            if (made)
                QVERIFY(QDir().mkpath(target));
            run = RunCli(session, {"--data", target, "restore-backup", backup});
            QCOMPARE(run.exitCode, 0);
            QVERIFY2(run.output.contains("restored"), run.output.constData());
            QCOMPARE(SnapshotOf(target), before);
            QCOMPARE(RunCli(session, {"--data", target, "check"}).exitCode, 0);
        }
        run = RunCli(session, {"--data", folder, "restore-backup", backup});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.error.contains("is not empty"), qPrintable(run.error));
        QCOMPARE(SnapshotOf(folder), stopped);
        QCOMPARE(QDir(session.work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"data", "empty", "missing", "office.tar.gz"}));
    }

    // Names that differ only in letter case are a notice, not damage: such
    // a data set is backed up and restored like any sound one, and standard
    // error tells of the notice each time.
    void backupWithNamesDifferingInCase()
    {
        CliSession session;
        const QString folder = Folder(session, "data");
        WriteCliFixture(folder);
        WriteFileBytes(folder + "Clients/Acme Ltd.dat", MoneyBytes(0));
        WriteFileBytes(folder + "Clients/ACME LTD.dat", MoneyBytes(0));
        const auto before = SnapshotOf(folder);
        const QString backup = session.work.filePath("office.tar.gz");

        CliRun run = RunCli(session, {"--data", folder, "backup", backup});
        QVERIFY2(run.exitCode == 0, qPrintable(run.output + run.error));
        QVERIFY2(run.output.contains("read back and checked"), run.output.constData());
        QVERIFY2(run.error.contains("1 notice(s)"), qPrintable(run.error));
        const QString target = Folder(session, "restored");
        run = RunCli(session, {"--data", target, "restore-backup", backup});
        QVERIFY2(run.exitCode == 0, qPrintable(run.output + run.error));
        QVERIFY2(run.error.contains("1 notice(s)"), qPrintable(run.error));
        QCOMPARE(SnapshotOf(target), before);
    }

    // A data set that does not pass the check is not backed up, and a backup
    // is never written into the data set it holds; neither leaves a file.
    void backupRefusals()
    {
        CliSession session;
        const QString folder = Folder(session, "data");
        WriteCliFixture(folder);
        CliRun run = RunCli(session, {"--data", folder, "backup", folder + "Clients/Copy.dat"});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.error.contains("within the data folder"), qPrintable(run.error));

        WriteFileBytes(folder + "Tot.dat", MoneyBytes(1));
        const auto contents = SnapshotOf(folder);
        run = RunCli(session, {"--data", folder, "backup", session.work.filePath("office.tgz")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains((folder + "Tot.dat").toUtf8()), run.output.constData());
        QVERIFY2(run.error.contains("no backup was made"), qPrintable(run.error));
        QCOMPARE(SnapshotOf(folder), contents);
        QCOMPARE(QDir(session.work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"data"});
    }

    void hostileArchives_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error"); // a piece of standard error

        const std::vector<Entry> sound = SoundEntries();
        // Each hostile entry comes after some sound ones, so that unpacking
        // has begun when it is met.
        const auto after = [&](const Entry& hostile) {
            std::vector<Entry> entries = sound;
            entries.insert(entries.begin() + 5, hostile);
            return MakeTar(entries, true);
        };
        const QByteArray notPartOfIt = "which is not a file of a data set";
        QTest::newRow("absolute path") << after({"/tmp/fendrel-escaped.dat", AE_IFREG, "x"}) << 2
                                       << QString(notPartOfIt);
        QTest::newRow("up and out") << after({"../escaped.dat", AE_IFREG, "x"}) << 2 << QString(notPartOfIt);
        QTest::newRow("up within a path") << after({"Clients/../../escaped.dat", AE_IFREG, "x"}) << 2
                                          << QString(notPartOfIt);
        QTest::newRow("hidden leftover") << after({"Clients/.recalc/1.old", AE_IFREG, "x"}) << 2
                                         << QString(notPartOfIt);
        QTest::newRow("journal") << after({".journal", AE_IFREG, "x"}) << 2 << QString(notPartOfIt);
        QTest::newRow("symbolic link") << after({"Clients/Evil.dat", AE_IFLNK, {}, "/etc/passwd"}) << 2
                                       << "holds a link at \"Clients/Evil.dat\"";
        QTest::newRow("hard link") << after({"Clients/Evil.dat", AE_IFREG, {}, "Tot.dat", true}) << 2
                                   << "holds a link at \"Clients/Evil.dat\"";
        QTest::newRow("device") << after({"Clients/Null.dat", AE_IFCHR}) << 2
                                << "\"Clients/Null.dat\" is neither a file nor a folder";
        QTest::newRow("pipe") << after({"Staff/Pipe.dat", AE_IFIFO}) << 2
                              << "\"Staff/Pipe.dat\" is neither a file nor a folder";
        QTest::newRow("twice") << after({"Tot.dat", AE_IFREG, MoneyBytes(10750)}) << 2
                               << "holds \"Tot.dat\" twice";
        std::vector<Entry> withHuge = sound;
        withHuge.push_back({"Clients/Huge.dat", AE_IFREG, MoneyBytes(0)});
        QTest::newRow("huge size") << Gzip(WithClaimedSize(MakeTar(withHuge, false), "Clients/Huge.dat",
                                                           qint64(8) << 30))
                                   << 2 << "\"Clients/Huge.dat\" is larger than a data file may be";
        const QByteArray whole = MakeTar(sound, true);
        QTest::newRow("cut short") << whole.left(whole.size() / 2) << 2 << "damaged or cut short";
        QByteArray damaged = whole;
        for (qsizetype at = whole.size() / 3; at < whole.size() / 2; ++at)
            damaged[at] = char(damaged[at] ^ 0x5a);
        QTest::newRow("damaged") << damaged << 2 << "damaged or cut short";
        // The gzip stream's checksum and length, which libarchive passes over.
        QByteArray badSum = whole;
        badSum[whole.size() - 6] = char(badSum[whole.size() - 6] ^ 0x01);
        QTest::newRow("checksum") << badSum << 2 << "damaged or cut short";
        QTest::newRow("more after the end") << whole + "x" << 2 << "more follows its end";
        QTest::newRow("not compressed") << MakeTar(sound, false) << 2 << "damaged or cut short";
        QTest::newRow("not an archive") << QByteArray("Tot.dat 107.50\n").repeated(40) << 2
                                        << "cannot be used";
        std::vector<Entry> unsound = sound;
        for (Entry& entry : unsound)
            if (entry.path == "Tot.dat")
                entry.bytes = MoneyBytes(1);
        QTest::newRow("fails the check") << MakeTar(unsound, true) << 1 << "does not pass the check";
    }

    void hostileArchives()
    {
        QFETCH(QByteArray, archive);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        CliSession session;
        const QString backup = session.work.filePath("office.tar.gz");
        WriteFileBytes(backup, archive);
        const QString target = Folder(session, "restored");
        const auto around = SnapshotOf(session.work.path());

        const CliRun run = RunCli(session, {"--data", target, "restore-backup", backup});
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.error.contains(error), qPrintable(run.error));
        QVERIFY2(run.error.contains("Nothing was restored."), qPrintable(run.error));
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(SnapshotOf(session.work.path()), around);
        QCOMPARE(QDir(session.work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"office.tar.gz"});
        QVERIFY(!QFileInfo::exists("/tmp/fendrel-escaped.dat"));
    }
};

FENDREL_TEST(BackupTest)
#include "backup_test.moc"
