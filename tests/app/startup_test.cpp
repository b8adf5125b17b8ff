// Start-up on a temporary data home: the folder tree, Tot.dat, the total shown,
// and the fallback data folder.

#include "app/edit.h"
#include "app/startup.h"
#include "app/totals_panel.h"
#include "core/actions/account_actions.h"
#include "core/actions/recovery.h"
#include "core/disk/file_calls.h"
#include "core/journal/journal.h"
#include "core/values/global.h"
#include "core/values/layouts.h"
#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QtTest>
#include <memory>

#include <sys/stat.h>

namespace {

// Drives the program's start-up through Main() against temporary folders and checks what it leaves
// on disk and on screen: the data tree and the modes of its folders, Tot.dat and the total shown,
// a journal of a stopped action that cannot be used, and the fallback data folder. Each test first
// builds a StartUpHome, so the environment variables it changes are given back when the test
// returns, including when a check fails early. Files, variables, message catchers and file-call
// hooks are all set before Main runs. Any hook is cleared right after Main so that later calls and
// tests run unhooked.
QString TotPath(const QTemporaryDir& home)
{
    return home.path() + QStringLiteral("/Tarvo Software/Quillet/Tot.dat");
}

// Points the per-user data folder (and the window registry) at temporary
// folders for the life of the object; HOME is given back as well.
class StartUpHome {
public:
    // Records, for each name, whether it was set and its value before anything is changed, so the
    // destructor can tell an unset variable from one set to an empty value.
    StartUpHome()
    {
        for (int i = 0; i < kCount; ++i) {
            had_[i] = qEnvironmentVariableIsSet(kNames[i]);
            old_[i] = qgetenv(kNames[i]);
        }
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    // Unsets the variables that were absent before rather than setting them to empty, leaving the
    // environment as the constructor found it; HOME is included because some tests set it
    // themselves.
    ~StartUpHome()
    {
        for (int i = 0; i < kCount; ++i) {
            if (had_[i])
                qputenv(kNames[i], old_[i]);
            else
                qunsetenv(kNames[i]);
        }
    }
    QTemporaryDir home;
    QTemporaryDir runtime;

private:
    // kCount sizes kNames, had_ and old_ alike; a name added to kNames needs kCount raised with
    // it.
    static constexpr int kCount = 3;
    static constexpr const char* kNames[kCount] = {"XDG_DATA_HOME", "XDG_RUNTIME_DIR", "HOME"};
    bool had_[kCount] = {};
    QByteArray old_[kCount];
};

// Gives the permission bits, including the setuid, setgid and sticky bits, or -1 when stat fails;
// a folder made private gives 0700 (448), which is what the fresh-account test compares against.
int ModeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return static_cast<int>(info.st_mode & 07777);
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    // With nothing in the data home, Main makes the whole tree, writes Tot.dat as eight zero bytes
    // and shows 0.00.
    void firstStartMakesTheTree()
    {
        StartUpHome env;
        std::unique_ptr<Edit> edit(Main());
        QVERIFY(edit);
        const QString data = env.home.path() + QStringLiteral("/Tarvo Software/Quillet/");
        QCOMPARE(Global::DataPath, data);
        QCOMPARE(Global::StaffPath, data + QStringLiteral("Staff/"));
        QCOMPARE(Global::ClientsPath, data + QStringLiteral("Clients/"));
        QVERIFY(QFileInfo(Global::StaffPath).isDir());
        QVERIFY(QFileInfo(Global::ClientsPath).isDir());
        QCOMPARE(FileBytes(TotPath(env.home)), QByteArray(8, '\0'));
        QCOMPARE(edit->TotalFrame->Total->text(), QStringLiteral("0.00"));
        QVERIFY(edit->isVisible());
        QCOMPARE(Global::AppTitle, QStringLiteral(" Tarvo Quillet v2.01"));
        QVERIFY(Global::AppPath.endsWith(QLatin1Char('/')));
    }

    void storedTotal_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("after");
        // 12345000 units show as 1234.50, so ten thousand units make one; a valid stored value is
        // left as it was, so "after" equals "stored".
        const QByteArray value = EncodeMoney(Money::FromUnits(12345000));
        QTest::newRow("1234.5") << value << "1234.50" << value;
        // -52570 units are -5.257, shown as -5.25: the extra digit is cut off toward zero, not
        // rounded away from it.
        QTest::newRow("negative") << EncodeMoney(Money::FromUnits(-52570)) << "-5.25"
                                  << EncodeMoney(Money::FromUnits(-52570));
        // An empty file and a three-byte file are both read as a zero total and rewritten as eight
        // zero bytes.
        QTest::newRow("empty like missing") << QByteArray() << "0.00" << QByteArray(8, '\0');
        QTest::newRow("cut short") << QByteArray::fromHex("B0710B") << "0.00" << QByteArray(8, '\0');
    }
    void storedTotal()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, shown);
        QFETCH(QByteArray, after);
        StartUpHome env;
        QDir().mkpath(env.home.path() + QStringLiteral("/Tarvo Software/Quillet"));
        WriteFileBytes(TotPath(env.home), stored);
        std::unique_ptr<Edit> edit(Main());
        QVERIFY(edit);
        QCOMPARE(edit->TotalFrame->Total->text(), shown);
        QCOMPARE(FileBytes(TotPath(env.home)), after);
    }

    // A new account: no per-user data folder yet. It is made, private to the
    // user, and the first start goes on as on any fresh system.
    void firstStartOnAFreshAccount_data()
    {
        // With "-" the data home comes from HOME, as home/.local/share.
        QTest::addColumn<QString>("dataHome"); // under the temporary home; "-" unset
        QTest::addColumn<QString>("home");     // under the temporary home
        QTest::addColumn<QStringList>("made"); // levels made, each 0700
        QTest::newRow("data home does not exist yet")
            << "absent/share" << "user" << QStringList{"absent", "absent/share"};
        QTest::newRow("home has no .local/share")
            << "-" << "user" << QStringList{"user/.local", "user/.local/share"};
    }
    void firstStartOnAFreshAccount()
    {
        QFETCH(QString, dataHome);
        QFETCH(QString, home);
        QFETCH(QStringList, made);
        StartUpHome env;
        const QString base = env.home.path() + QLatin1Char('/');
        QVERIFY(QDir().mkpath(base + QStringLiteral("user")));
        if (dataHome == QLatin1String("-"))
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", QFile::encodeName(base + dataHome));
        qputenv("HOME", QFile::encodeName(base + home));

        // Each folder made is flushed into its parent before the next is
        // made, and all of them before Tot.dat is written.
        QStringList calls;
        // Only mkdir, fsync and pwrite are recorded, in the order they happen; returning 0 lets
        // every call go on as normal, unlike the EIO returned in the journal test below.
        SetFileCallHook([&calls](const char* call) {
            for (const char* counted : {"mkdir", "fsync", "pwrite"})
                if (qstrcmp(call, counted) == 0)
                    calls.append(QString::fromLatin1(call));
            return 0;
        });
        std::unique_ptr<Edit> edit(Main());
        SetFileCallHook(nullptr);
        QVERIFY(edit);
        QVERIFY(edit->isVisible());
        // made.last() is the data home itself, so the program's folders are expected directly
        // below it.
        const QString data = base + made.last() + QStringLiteral("/Tarvo Software/Quillet/");
        const QString dataHomeMade = made.last();
        // Adds the four levels the program makes below the data home, so every folder made is
        // counted: for the first row that is absent, absent/share and four more, six folders and
        // so six fsync calls before the first write.
        for (const char* level : {"/Tarvo Software", "/Tarvo Software/Quillet",
                                  "/Tarvo Software/Quillet/Staff", "/Tarvo Software/Quillet/Clients"})
            made << dataHomeMade + QLatin1String(level);
        // The index must be above zero: a pwrite with no calls before it would mean no folder was
        // made or flushed.
        const qsizetype firstWrite = calls.indexOf(QStringLiteral("pwrite"));
        QVERIFY2(firstWrite > 0, qPrintable(calls.join(' ')));
        const QStringList beforeWriting = calls.first(firstWrite);
        QVERIFY2(beforeWriting.count(QStringLiteral("fsync")) == made.size(),
                 qPrintable(calls.join(' ')));
        // The last call before Tot.dat is written is a flush, so no folder is made after the last
        // fsync.
        QCOMPARE(beforeWriting.last(), QStringLiteral("fsync"));
        QCOMPARE(Global::DataPath, data);
        QVERIFY(QFileInfo(Global::StaffPath).isDir());
        QVERIFY(QFileInfo(Global::ClientsPath).isDir());
        QCOMPARE(FileBytes(data + QStringLiteral("Tot.dat")), QByteArray(8, '\0'));
        QCOMPARE(edit->TotalFrame->Total->text(), QStringLiteral("0.00"));
        // Every level, the ones above the data home as well as the program's own, must be 0700.
        for (const QString& level : made)
            QCOMPARE(ModeOf(base + level), 0700);
    }

    void unusableDataFolderIsReported()
    {
        // A file stands where the per-user data folder should be: Tot.dat cannot
        // be opened, the user is told which file, and start-up stops.
        StartUpHome env;
        // A regular file named "file" sits where a folder is needed, so nothing can be made below
        // it.
        const QString blocker = env.home.path() + QStringLiteral("/file");
        WriteFileBytes(blocker, "x");
        qputenv("XDG_DATA_HOME", QFile::encodeName(blocker + QStringLiteral("/share")));
        SeenMessage seen;
        AcceptNextMessage(&seen);
        std::unique_ptr<Edit> edit(Main());
        // Main returns no window when start-up stops.
        QVERIFY(!edit);
        QCOMPARE(seen.count, 1);
        QCOMPARE(seen.title, QStringLiteral(" Tarvo Quillet"));
        QVERIFY2(seen.text.contains(QLatin1String("/file/share/Tarvo Software/Quillet/Tot.dat")),
                 qPrintable(seen.text));
        // The blocking file keeps its single byte: start-up neither removes nor writes it.
        QCOMPARE(FileBytes(blocker), QByteArray("x"));
    }

    void unusableJournalIsSetAsideAndTheStartGoesOn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("earlier"); // journals set aside before, each kept
        QTest::addColumn<QString>("aside"); // the name this one takes
        QTest::newRow("not written whole") << "garbled" << 0 << ".journal.damaged";
        QTest::newRow("a pipe") << "pipe" << 0 << ".journal.damaged";
        QTest::newRow("a folder") << "folder" << 0 << ".journal.damaged";
        // Earlier set-aside journals push the name on: .journal.damaged, then .journal.damaged-2,
        // then .journal.damaged-3.
        QTest::newRow("beside one set aside") << "garbled" << 1 << ".journal.damaged-2";
        QTest::newRow("a folder beside one set aside") << "folder" << 1 << ".journal.damaged-2";
        QTest::newRow("beside two set aside") << "pipe" << 2 << ".journal.damaged-3";
    }
    void unusableJournalIsSetAsideAndTheStartGoesOn()
    {
        // The record of a stopped action that cannot be used is set aside
        // under a name of its own, never over an earlier one, and the message
        // says where; the window opens on the files as they are, actions
        // work, and the next start says nothing.
        QFETCH(QString, kind);
        QFETCH(int, earlier);
        QFETCH(QString, aside);
        StartUpHome env;
        const QString data = env.home.path() + QStringLiteral("/Tarvo Software/Quillet/");
        QVERIFY(QDir().mkpath(data + "Clients"));
        QVERIFY(QDir().mkpath(data + "Staff"));
        WriteFileBytes(data + "Tot.dat", EncodeMoney(Money::FromUnits(123400)));
        // Only two earlier names are listed, so "earlier" may be at most two.
        const QStringList kept{".journal.damaged", ".journal.damaged-2"};
        for (int i = 0; i < earlier; ++i)
            WriteFileBytes(data + kept.at(i), "kept " + QByteArray::number(i));
        // Three unusable kinds: a regular file with the wrong content, a folder with something
        // inside it, or a named pipe.
        if (kind == "garbled")
            WriteFileBytes(data + ".journal", "not a journal");
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(data + ".journal/inside"));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(data + ".journal").constData(), 0600), 0);
        SeenMessage seen;
        AcceptNextMessage(&seen);
        std::unique_ptr<Edit> edit(Main());
        QVERIFY(edit);
        QCOMPARE(seen.count, 1);
        QVERIFY2(seen.text.contains(data + ".journal"), qPrintable(seen.text));
        // The message quotes the new name in double quotes.
        QVERIFY2(seen.text.contains("\"" + data + aside + "\""), qPrintable(seen.text));
        QVERIFY(!QFileInfo::exists(data + ".journal"));
        const QFileInfo setAside(data + aside);
        // isSymLink is checked as well because exists follows a link and is false when the link
        // points nowhere.
        QVERIFY(setAside.exists() || setAside.isSymLink());
        QCOMPARE(setAside.isDir(), kind == "folder");
        for (int i = 0; i < earlier; ++i)
            QCOMPARE(FileBytes(data + kept.at(i)), "kept " + QByteArray::number(i));
        // 123400 units, on the same scale of ten thousand, show as 12.34: the total is read from
        // the files as they are.
        QCOMPARE(edit->TotalFrame->Total->text(), QStringLiteral("12.34"));
        // A RefusalKind of None means the client was added; its file is checked next.
        QCOMPARE(AddClient(Global::Folders(), "Newco", Global::TotalOutstanding,
                           QDateTime::currentDateTime())
                     .kind(),
                 RefusalKind::None);
        QVERIFY(QFileInfo::exists(data + "Clients/Newco.dat"));
        // RecoverInterruptedChange is run the way the next start would run it; a DataFileError
        // here means the journal still stops start-up.
        try {
            RecoverInterruptedChange(data);
        } catch (const DataFileError& error) {
            QFAIL(qPrintable("the next start is stopped again: " + error.UserMessage()));
        }
    }

    void journalThatCannotBeSetAsideIsNamed()
    {
        // Moving the journal fails: the start stops, saying which one to
        // remove, and leaves every file as it is.
        StartUpHome env;
        const QString data = env.home.path() + QStringLiteral("/Tarvo Software/Quillet/");
        QVERIFY(QDir().mkpath(data));
        WriteFileBytes(data + "Tot.dat", EncodeMoney(Money::FromUnits(123400)));
        WriteFileBytes(data + ".journal", "not a journal");
        // Only renameat2 fails, with EIO, so setting the journal aside fails while every other
        // file call goes through.
        SetFileCallHook([](const char* call) { return qstrcmp(call, "renameat2") == 0 ? EIO : 0; });
        SeenMessage seen;
        AcceptNextMessage(&seen);
        std::unique_ptr<Edit> edit(Main());
        SetFileCallHook(nullptr);
        QVERIFY(!edit);
        QCOMPARE(seen.count, 1);
        QVERIFY2(seen.text.contains("Remove \"" + data + ".journal\""), qPrintable(seen.text));
        QCOMPARE(FileBytes(data + ".journal"), QByteArray("not a journal"));
        // A failed move leaves no partial set-aside copy behind.
        QVERIFY(!QFileInfo::exists(data + ".journal.damaged"));
        QCOMPARE(FileBytes(data + "Tot.dat"), EncodeMoney(Money::FromUnits(123400)));
    }

    void fallbackFolder_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("level");
        QTest::newRow("known user") << "alice" << "alice";
        QTest::newRow("no user name") << "" << "All Users";
    }
    // Global::UserName chooses the folder under base: a name is used as it is, and an empty one
    // gives "All Users".
    void fallbackFolder()
    {
        QFETCH(QString, user);
        QFETCH(QString, level);
        QTemporaryDir root;
        const QString base = root.path() + QLatin1Char('/');
        Global::UserName = user;
        // SetUpDataFolders is given "<bad>" and the temporary root; the data folder is expected
        // under that root, under .local/share.
        SetUpDataFolders(QStringLiteral("<bad>"), base);
        SetUpIdentity();
        const QString data = base + level + QStringLiteral("/.local/share/Tarvo Software/Quillet/");
        QCOMPARE(Global::DataPath, data);
        QVERIFY(QFileInfo(data + QStringLiteral("Staff")).isDir());
        QVERIFY(QFileInfo(data + QStringLiteral("Clients")).isDir());
    }
};

FENDREL_TEST(StartupTest)
#include "startup_test.moc"
