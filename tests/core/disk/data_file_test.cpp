// Opening, reading and writing data files through the two slots; making,
// rewriting and replacing whole files without ever going through a link or
// over something already there.

#include "core/disk/data_file.h"
#include "core/disk/file_calls.h"
#include "core/disk/listed_names.h"
#include "core/values/data_name.h"
#include "core/values/layouts.h"
#include "support/file_layouts.h"

#include "support/test_files.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder held open, and its files reached beneath it, as an action
// reaches the files it writes.
class HeldFolder {
public:
    // Opens the folder itself, read-only and closed on exec. A failed open throws nothing and
    // leaves fd_ at -1.
    explicit HeldFolder(const QString& path)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }
    // Closes only a descriptor that was actually opened.
    ~HeldFolder()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // Not copyable, since two copies would both close the one descriptor.
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    // Only the path's last name, as file-system bytes, is used to reach the file beneath the held
    // folder, so the path must lie directly in that folder. The full path travels along as well,
    // and the failures below are checked to name it.
    Spot SpotOf(const QString& path) const
    {
        return Spot{fd_, QFile::encodeName(QFileInfo(path).fileName()), path};
    }

private:
    // -1 when the folder could not be opened.
    int fd_;
};

} // namespace

// Slots 1 and 2 belong to the whole process: OpenDataFile fills slot 1 and OpenDataFile2 fills
// slot 2, so each test depends on cleanup having emptied them.
class DataFileTest : public QObject {
    Q_OBJECT
private:
    // One folder for every test in the class, so files outlive the test that wrote them. Tests
    // that reuse a name remove or overwrite it first.
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }

private slots:
    // Both slots are closed after every test, so a slot left open, by a failure or on purpose,
    // does not make the next test's open be refused.
    void cleanup() { CloseAllSlots(); }

    // Opening a name with no file behind it makes that file, empty, in slot 1.
    void missingFileIsCreatedEmpty()
    {
        OpenDataFile(Path(QStringLiteral("new.dat")));
        QVERIFY(Slot(1).IsOpen());
        QCOMPARE(Slot(1).Length(), 0);
        QCOMPARE(Slot(1).Position(), 0);
        // Nothing there: a value reads as 0 and the file stays as it is.
        QCOMPARE(Slot(1).ReadMoney().units, 0);
        CloseAllSlots();
        QVERIFY(QFile::exists(Path(QStringLiteral("new.dat"))));
        QCOMPARE(QFileInfo(Path(QStringLiteral("new.dat"))).size(), 0);
    }

    // Eight zero bytes stand for a header of 0. The record is appended after them, and then the
    // header is written over.
    void writeAppendAndRewriteHeader()
    {
        const QString path = Path(QStringLiteral("Acme.dat"));
        WriteFileBytes(path, QByteArray(8, '\0'));
        OpenDataFile(path);
        Slot(1).Seek(Slot(1).Length());
        // Design, 90 minutes, 112.50: one record of 66 bytes, so the file is 8 + 66 = 74 bytes in
        // all.
        Slot(1).Write(*EncodeChargeRecord({QStringLiteral("Design"), Money::FromWhole(90),
                                           Money::FromUnits(1125000)}));
        Slot(1).Seek(0);
        Slot(1).WriteMoney(Money::FromUnits(1125000));
        CloseAllSlots();
        const QByteArray bytes = FileBytes(path);
        QCOMPARE(bytes.size(), 74);
        // 1125000 is 0x112A88, stored lowest byte first and padded with zeros to eight bytes.
        QCOMPARE(bytes.left(8), QByteArray::fromHex("882A110000000000"));
        QCOMPARE(DecodeClientAccountFile(bytes).records.at(0).name, QStringLiteral("Design"));
    }

    // The two slots hold different files at once and read independently; 0x0B71B0 is 750000.
    void bothSlotsAtOnce()
    {
        WriteFileBytes(Path(QStringLiteral("a.dat")), QByteArray::fromHex("B0710B0000000000"));
        WriteFileBytes(Path(QStringLiteral("b.dat")), QByteArray::fromHex("882A110000000000"));
        OpenDataFile(Path(QStringLiteral("a.dat")));
        OpenDataFile2(Path(QStringLiteral("b.dat")));
        QCOMPARE(Slot(1).ReadMoney().units, 750000);
        QCOMPARE(Slot(2).ReadMoney().units, 1125000);
        // Closing slot 2 leaves slot 1 open.
        Slot(2).Close();
        QVERIFY(Slot(1).IsOpen());
        QVERIFY(!Slot(2).IsOpen());
    }

    // With mode 0444 nobody may write, yet opening makes the file writable for its owner, and the
    // header can then be overwritten.
    void readOnlyFileBecomesWritable()
    {
        const QString path = Path(QStringLiteral("locked.dat"));
        WriteFileBytes(path, QByteArray(8, '\0'));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
        OpenDataFile(path);
        Slot(1).WriteMoney(Money::FromWhole(5));
        CloseAllSlots();
        QVERIFY(QFileInfo(path).permissions() & QFileDevice::WriteOwner);
        QCOMPARE(FileBytes(path), EncodeMoney(Money::FromWhole(5)));
    }

    // Each row names a path whose open must fail with that error number.
    void otherOpenFailuresAreThrown_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("error");
        QTest::newRow("missing folder") << "no such folder/x.dat" << ENOENT;
        // A name of 304 characters, longer than one file name may be.
        QTest::newRow("name too long") << QString(300, QLatin1Char('n')) + ".dat" << ENAMETOOLONG;
        // An empty name makes the path the test folder itself.
        QTest::newRow("a folder") << "" << EISDIR;
        // Anything but a regular file is refused once it is open, without
        // waiting on it.
        QTest::newRow("a device") << "/dev/full" << EINVAL;
    }
    // Names that start with '/' are used as they stand; the others go under the test folder.
    void otherOpenFailuresAreThrown()
    {
        QFETCH(QString, name);
        QFETCH(int, error);
        const QString path = name.startsWith(QLatin1Char('/')) ? name : Path(name);
        try {
            OpenDataFile(path);
            QFAIL("the open should have failed");
        } catch (const DataFileError& failure) {
            QCOMPARE(failure.action(), DataFileError::Action::Open);
            QCOMPARE(failure.errorNumber(), error);
            // The text shown to the user names the path that failed.
            QVERIFY(failure.UserMessage().contains(path));
        }
        // A failed open leaves slot 1 closed and makes no missing folder on the way.
        QVERIFY(!Slot(1).IsOpen());
        QVERIFY(!QFile::exists(Path(QStringLiteral("no such folder"))));
    }

    // With slot 1 already open, a second OpenDataFile throws instead of closing it, and slot 1
    // still holds the first file.
    void busySlotIsRefused()
    {
        OpenDataFile(Path(QStringLiteral("one.dat")));
        QVERIFY_THROWS_EXCEPTION(DataFileError, OpenDataFile(Path(QStringLiteral("two.dat"))));
        QCOMPARE(Slot(1).Path(), Path(QStringLiteral("one.dat")));
    }

    void failedWriteIsNotSuccess()
    {
        // Every write fails as on a full disk.
        OpenDataFile(Path(QStringLiteral("full.dat")));
        // The hook receives each call's name and returns an error number to fail that call, or 0
        // to let it run.
        SetFileCallHook([](const char* call) { return std::strcmp(call, "pwrite") == 0 ? ENOSPC : 0; });
        try {
            Slot(1).WriteMoney(Money::FromWhole(1));
            // The hook is cleared on both branches so the failing hook does not reach later tests.
            SetFileCallHook({});
            QFAIL("the write should have failed");
        } catch (const DataFileError& failure) {
            SetFileCallHook({});
            QCOMPARE(failure.action(), DataFileError::Action::Write);
            QCOMPARE(failure.errorNumber(), ENOSPC);
        }
    }

    // A three-byte file, too short to hold a value.
    void shortValueReadsAsZero()
    {
        const QString path = Path(QStringLiteral("short.dat"));
        WriteFileBytes(path, QByteArray::fromHex("B0710B"));
        OpenDataFile(path);
        QCOMPARE(Slot(1).ReadMoney().units, 0);
        // The three bytes are consumed: the position moves past them even though the value reads
        // as 0.
        QCOMPARE(Slot(1).Position(), 3);
    }

    // The one text every failure is shown with: the fault, then what became
    // of the action; an action may word either part its own way, but an
    // undo left pending always asks for a restart.
    void userMessage_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("fault");   // own fault sentence, empty for none
        QTest::addColumn<QString>("outcome"); // own outcome sentence, empty for none
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("text");
        // When an undo is pending, this sentence takes the outcome's place, replacing an own
        // outcome too.
        const QString restart = QStringLiteral(
            "The files could not all be put back yet. Please restart the program: it puts them "
            "back as they were when it starts.");
        // The fault and the outcome are joined by a blank line, CR LF twice. With no own outcome
        // given, the outcome is "Nothing was changed."
        QTest::newRow("standard")
            << ENOSPC << "" << "" << false
            << "The data file \"/d/Tot.dat\" cannot be written: No space left on device.\r\n\r\n"
               "Nothing was changed.";
        // ELOOP gets its own fault sentence in place of the system's error text.
        QTest::newRow("a link")
            << ELOOP << "" << "" << false
            << "The data file \"/d/Tot.dat\" is a link to another place; the program does not "
               "open its data files through links.\r\n\r\nNothing was changed.";
        QTest::newRow("standard, undo pending")
            << EIO << "" << "" << true
            << "The data file \"/d/Tot.dat\" cannot be written: Input/output error.\r\n\r\n" + restart;
        QTest::newRow("own outcome")
            << ELOOP << "" << "No bill was recalculated." << false
            << "The data file \"/d/Tot.dat\" is a link to another place; the program does not "
               "open its data files through links.\r\n\r\nNo bill was recalculated.";
        // An own fault stands in place of the whole file sentence, so no path appears.
        QTest::newRow("own fault and outcome")
            << EOVERFLOW << "Too much." << "No bill was recalculated." << false
            << "Too much.\r\n\r\nNo bill was recalculated.";
        QTest::newRow("own outcome, undo pending")
            << EIO << "Too much." << "No bill was recalculated." << true
            << "Too much.\r\n\r\n" + restart;
    }
    void userMessage()
    {
        QFETCH(int, error);
        QFETCH(QString, fault);
        QFETCH(QString, outcome);
        QFETCH(bool, pending);
        QFETCH(QString, text);
        // Built directly for a write to one path; no file is touched.
        DataFileError failure(DataFileError::Action::Write, QStringLiteral("/d/Tot.dat"), error);
        if (!fault.isEmpty())
            failure.SetFault(fault);
        if (!outcome.isEmpty())
            failure.SetOutcome(outcome);
        if (pending)
            failure.SetUndoPending();
        QCOMPARE(failure.UserMessage(), text);
        // HasOwnFault is true only after SetFault. PlainFault below always uses the system's text,
        // even for ELOOP and even with an own fault set.
        QCOMPARE(failure.HasOwnFault(), !fault.isEmpty());
        // The plain sentence names the file and the reason, a link's too.
        QCOMPARE(failure.PlainFault(),
                 QStringLiteral("The data file \"/d/Tot.dat\" cannot be written: %1.")
                     .arg(QString::fromLocal8Bit(std::strerror(error))));
    }

    // Compared character for character, including the trailing blanks and the CR LF pairs.
    void lockMessageText()
    {
        QCOMPARE(LockMessageText(),
                 QStringLiteral("Error - One of the program's data files cannot be opened !   \r\n\r\n"
                                "Either another application has opened it or there is a fault in "
                                "the Windows file locking system.    \r\n\r\n"
                                "Please restart your computer.    "));
    }

    // One folder gets a data file, a text file, a hidden file, a folder, a link and a name that is
    // not UTF-8, to show what a listing keeps.
    void folderListing()
    {
        QTemporaryDir folder;
        const QString base = folder.path() + QLatin1Char('/');
        WriteFileBytes(base + QStringLiteral("Acme Ltd.dat"), QByteArray(8, '\0'));
        WriteFileBytes(base + QStringLiteral("notes.txt"), "x");
        WriteFileBytes(base + QStringLiteral(".hidden.dat"), QByteArray(8, '\0'));
        QDir(base).mkdir(QStringLiteral("sub.dat"));
        QFile::link(base + QStringLiteral("Acme Ltd.dat"), base + QStringLiteral("link.dat"));
        // Bytes that are not UTF-8 would decode to another name.
        const QByteArray undecodable = QFile::encodeName(base) + "B\xe9" "d.dat";
        // Made with ::open on the raw bytes, so no name encoding can change them.
        const int fd = ::open(undecodable.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        // The expected list leaves out the hidden file, the folder, the link and the non-UTF-8
        // name, but keeps notes.txt although it is no .dat file. b.dat comes before Beta.dat
        // because '.' is below 'e'. Beta.dat comes before beta.dat on the exact tie, since 'B' is
        // below 'b'.
        for (const char* name : {"beta.dat", "Beta.dat", "ALPHA.dat", "b.dat"})
            WriteFileBytes(base + QLatin1String(name), QByteArray(8, '\0'));
        // Letter case ignored, ties in exact order, as every listing shows them.
        QCOMPARE(ListDataFiles(base, UnreadableFolder::ListsNothing),
                 (QStringList{QStringLiteral("Acme Ltd.dat"), QStringLiteral("ALPHA.dat"),
                              QStringLiteral("b.dat"), QStringLiteral("Beta.dat"),
                              QStringLiteral("beta.dat"), QStringLiteral("notes.txt")}));
        // DataFileExists accepts only a visible regular file of exactly that name, so the hidden
        // file, the folder and another letter case are all refused.
        QVERIFY(DataFileExists(base, QStringLiteral("Acme Ltd.dat")));
        QVERIFY(!DataFileExists(base, QStringLiteral(".hidden.dat")));
        QVERIFY(!DataFileExists(base, QStringLiteral("sub.dat")));
        QVERIFY(!DataFileExists(base, QStringLiteral("acme ltd.dat")));
        // On a readable folder, both modes list the same names.
        QCOMPARE(ListDataFiles(base, UnreadableFolder::Throws),
                 ListDataFiles(base, UnreadableFolder::ListsNothing));
        // A folder that cannot be read is no empty folder to an action.
        const QString missing = base + QStringLiteral("missing/");
        // For a missing folder, ListsNothing answers with an empty list, while Throws raises a
        // read failure that names the folder.
        QCOMPARE(ListDataFiles(missing, UnreadableFolder::ListsNothing), QStringList());
        try {
            ListDataFiles(missing, UnreadableFolder::Throws);
            QFAIL("a missing folder was listed");
        } catch (const DataFileError& failure) {
            QCOMPARE(failure.action(), DataFileError::Action::Read);
            QCOMPARE(failure.errorNumber(), ENOENT);
            QCOMPARE(failure.path(), missing);
        }
    }

    // Folder order: names compared without regard to letter case, ties in
    // exact order. Each pair is checked both ways against that rule as Qt
    // states it, as text and as UTF-8 bytes; the ASCII rows are where a shortcut could fold the wrong way.
    void folderOrder_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("case ignored") << "alpha.dat" << "Beta.dat";
        QTest::newRow("tie in exact order") << "Beta.dat" << "beta.dat";
        QTest::newRow("shorter first") << "Acme.dat" << "acme ltd.dat";
        QTest::newRow("prefix, other case") << "AB" << "abc";
        // Lower case, not upper: '_' and '[' lie between 'Z' and 'a'.
        QTest::newRow("underscore before letters") << "_x.dat" << "Ax.dat";
        QTest::newRow("bracket before Z") << "[x.dat" << "Zx.dat";
        // ' ' is below '1', so "Client 9.dat" sorts by its characters and not by any number in it.
        QTest::newRow("digits and blanks") << "Client 9.dat" << "Client10.dat";
        QTest::newRow("accented, case ignored") << "\u00e9a.dat" << "\u00c9b.dat";
        QTest::newRow("accented after ASCII") << "z.dat" << "\u00e4.dat";
        QTest::newRow("accented later in the name") << "Ab\u00c4" << "aB\u00e4";
        QTest::newRow("ASCII decides after the same accent") << "\u00c4a" << "\u00c4B";
        // Characters beyond U+FFFF, held by UTF-16 as surrogate pairs and by UTF-8 as four bytes;
        // the two form a capital and small-letter pair.
        QTest::newRow("beyond the first plane") << "\U00010400.dat" << "\U00010428.dat";
        QTest::newRow("tie after the same accent") << "\u00e4B" << "\u00e4b";
        // Equal names: neither is less in either direction.
        QTest::newRow("equal") << "Same.dat" << "Same.dat";
    }
    void folderOrder()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        // The rule as Qt states it: compare with case folded, and only on a tie fall back to the
        // exact comparison.
        const auto rule = [](const QString& a, const QString& b) {
            const int folded = a.compare(b, Qt::CaseInsensitive);
            return folded != 0 ? folded < 0 : a < b;
        };
        // Both directions are checked against the rule; the order in which a row lists its names
        // is not itself asserted.
        QCOMPARE(FolderOrderLess(first, second), rule(first, second));
        QCOMPARE(FolderOrderLess(second, first), rule(second, first));
        // The same order from the names as the file system holds them.
        const QByteArray firstRaw = first.toUtf8();
        const QByteArray secondRaw = second.toUtf8();
        QCOMPARE(RawFolderOrderLess(firstRaw, secondRaw), rule(first, second));
        QCOMPARE(RawFolderOrderLess(secondRaw, firstRaw), rule(second, first));
    }

    // Removing: the file goes; one already gone is nothing to do; anything
    // that cannot be removed is thrown, naming it.
    void removeDataFile()
    {
        QTemporaryDir folder;
        const QString base = folder.path() + QLatin1Char('/');
        WriteFileBytes(base + QStringLiteral("notes.txt"), "x");
        RemoveDataFile(base + QStringLiteral("notes.txt"));
        QVERIFY(!QFileInfo::exists(base + QStringLiteral("notes.txt")));
        // Removing a name that is already gone throws nothing.
        RemoveDataFile(base + QStringLiteral("notes.txt"));
        QVERIFY(QDir(base).mkdir(QStringLiteral("sub.dat")));
        try {
            // A folder under the name fails with EISDIR, and the folder is left in place.
            RemoveDataFile(base + QStringLiteral("sub.dat"));
            QFAIL("a folder was removed as a data file");
        } catch (const DataFileError& failure) {
            QCOMPARE(failure.action(), DataFileError::Action::Delete);
            QCOMPARE(failure.errorNumber(), EISDIR);
            QCOMPARE(failure.path(), base + QStringLiteral("sub.dat"));
        }
        QVERIFY(QFileInfo(base + QStringLiteral("sub.dat")).isDir());
    }

    // Add's way of making a file: never over anything, never leaving a part.
    void createNeverReplaces_data()
    {
        QTest::addColumn<QString>("there"); // what already has the name
        QTest::addColumn<int>("error");
        // The create succeeds only when nothing holds the name.
        QTest::newRow("nothing") << "" << 0;
        QTest::newRow("a file") << "file" << EEXIST;
        // A link, even one whose target does not exist, fails with ELOOP rather than EEXIST, and
        // nothing is made at its target.
        QTest::newRow("a link to a file") << "link" << ELOOP;
        QTest::newRow("a dangling link") << "dangling" << ELOOP;
        QTest::newRow("a folder") << "folder" << EEXIST;
    }
    void createNeverReplaces()
    {
        QFETCH(QString, there);
        QFETCH(int, error);
        QTemporaryDir folder;
        QTemporaryDir elsewhere;
        const QString path = folder.filePath(QStringLiteral("Newco.dat"));
        const QString target = elsewhere.filePath(QStringLiteral("target"));
        if (there == "file")
            WriteFileBytes(path, "old");
        if (there == "link") {
            WriteFileBytes(target, "target");
            QVERIFY(QFile::link(target, path));
        }
        if (there == "dangling")
            QVERIFY(QFile::link(target, path));
        if (there == "folder")
            QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Newco.dat")));
        // A create that should fail but does not reaches QCOMPARE(error, 0) and fails there. One
        // that does fail is matched on its error number and on the path it names.
        try {
            const HeldFolder held(folder.path());
            CreateDataFile(held.SpotOf(path), QByteArray(8, '\0'));
            QCOMPARE(error, 0);
            QCOMPARE(FileBytes(path), QByteArray(8, '\0'));
        } catch (const DataFileError& failure) {
            QCOMPARE(failure.errorNumber(), error);
            QCOMPARE(failure.path(), path);
        }
        // Whatever held the name is left unchanged: the old file's bytes, the linked file's
        // content, and the dangling link's absent target.
        if (there == "file")
            QCOMPARE(FileBytes(path), QByteArray("old"));
        if (there == "link")
            QCOMPARE(FileBytes(target), QByteArray("target"));
        if (there == "dangling")
            QVERIFY(!QFile::exists(target));
        // Nothing hidden is left beside it.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                               | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Newco.dat")});
    }

    // Every way of opening or writing a data file refuses a link in its place.
    void linksAreNotFollowed_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("OpenDataFile") << "open";
        QTest::newRow("ReadDataFile") << "read";
        QTest::newRow("OverwriteDataFile") << "overwrite";
        QTest::newRow("ReplaceDataFileContent") << "replace";
    }
    void linksAreNotFollowed()
    {
        QFETCH(QString, how);
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("target"));
        WriteFileBytes(target, QByteArray::fromHex("B0710B0000000000"));
        const QString path = Path(QStringLiteral("linked.dat"));
        // The folder is shared, so the previous row's link is removed before a new one is made.
        QFile::remove(path);
        QVERIFY(QFile::link(target, path));
        // Held for the two whole-file writes, which reach the file through a Spot.
        const HeldFolder held(dir.path());
        try {
            if (how == "open")
                OpenDataFile(path);
            else if (how == "read")
                ReadDataFile(path);
            else if (how == "overwrite")
                OverwriteDataFile(held.SpotOf(path), QByteArray(8, '\0'));
            else
                ReplaceDataFileContent(held.SpotOf(path), QByteArray(8, '\0'));
            QFAIL("went through the link");
        } catch (const DataFileError& failure) {
            QCOMPARE(failure.errorNumber(), ELOOP);
            QVERIFY(failure.UserMessage().contains(path + QStringLiteral("\" is a link")));
        }
        // After the refusal the target keeps its bytes, the link is still a link, and no slot was
        // left open.
        QCOMPARE(FileBytes(target), QByteArray::fromHex("B0710B0000000000"));
        QVERIFY(QFileInfo(path).isSymLink());
        QVERIFY(!Slot(1).IsOpen());
    }

    // A hidden temporary name held by a link (left there by anyone) is
    // removed, never written through.
    void temporaryNamesAreNotWrittenThrough_data()
    {
        QTest::addColumn<QString>("temporary");
        QTest::newRow("Add") << ".creating.tmp";
        QTest::newRow("whole-file replacement") << ".replacing.tmp";
    }
    void temporaryNamesAreNotWrittenThrough()
    {
        QFETCH(QString, temporary);
        QTemporaryDir folder;
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("target"));
        WriteFileBytes(target, "precious");
        // The link takes the hidden temporary name the row names, and its target lies in another
        // folder.
        QVERIFY(QFile::link(target, folder.filePath(temporary)));
        const QString path = folder.filePath(QStringLiteral("Acme.dat"));
        const HeldFolder held(folder.path());
        // Both calls complete without throwing, even with the link in place.
        if (temporary == ".creating.tmp")
            CreateDataFile(held.SpotOf(path), QByteArray(8, '\1'));
        else
            ReplaceDataFileContent(held.SpotOf(path), QByteArray(8, '\1'));
        // The new file holds the bytes written, and the link's target still holds "precious".
        QCOMPARE(FileBytes(path), QByteArray(8, '\1'));
        QCOMPARE(FileBytes(target), QByteArray("precious"));
    }
};

FENDREL_TEST(DataFileTest)
#include "data_file_test.moc"
