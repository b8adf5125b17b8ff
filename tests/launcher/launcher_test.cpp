// The launcher program on its own, as a real process: it finds the data folder,
// takes the hand-off file whole, deletes it and gives its text to the desktop's
// opener as one argument that no shell sees.

#include "app/message_recorder.h"
#include "app/unprivileged_process.h"
#include "core/disk/data_file.h"
#include "recording_opener.h"
#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>

namespace {

QString LauncherFile()
{
    return qEnvironmentVariable("FENDREL_PROGRAM_DIR") + QStringLiteral("/zelk2");
}

// A data home that the launcher has not seen yet, and a working folder where
// anything a shell ran would leave its traces.
struct LauncherSandbox {
    QTemporaryDir home;
    QTemporaryDir work;
    RecordingOpener opener;

    // The per-user data folder: the temporary home, or a folder beneath it
    // that does not exist yet, as on a new account.
    QString dataHomeBelow;
    QString DataHome() const { return home.path() + dataHomeBelow; }
    QString DataPath() const { return DataHome() + QStringLiteral("/Tarvo Software/Quillet/"); }
    QString HandOff() const { return DataPath() + QStringLiteral("zelk.dat"); }

    void MakeDataFolder() const { QDir().mkpath(DataPath()); }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), DataHome());
        return environment;
    }

    // Runs the launcher to its end; false when it did not end in time.
    bool Run(QProcess& launcher, const QStringList& arguments = {}) const
    {
        launcher.setProcessEnvironment(Environment());
        launcher.setWorkingDirectory(work.path());
        launcher.start(LauncherFile(), arguments);
        return launcher.waitForFinished(30000);
    }
};

} // namespace

class LauncherTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(QFileInfo(LauncherFile()).isExecutable(), qPrintable(LauncherFile())); }

    void nothingHandedOver_data()
    {
        QTest::addColumn<bool>("emptyFileThere");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("dataHomeBelow");
        QTest::newRow("no hand-off file, no data folder yet") << false << QStringList() << "";
        QTest::newRow("empty hand-off file") << true << QStringList() << "";
        // Neither the launcher nor Qt may take anything from the command line:
        // an unknown platform would end it, a link would be opened.
        QTest::newRow("arguments are not read")
            << false
            << QStringList{QStringLiteral("-platform"), QStringLiteral("no-such-platform"),
                           QStringLiteral("https://other.example/")}
            << "";
        // A new account: the per-user data folder is made, private to the user.
        QTest::newRow("no per-user data folder yet") << false << QStringList() << "/new/share";
    }
    void nothingHandedOver()
    {
        QFETCH(bool, emptyFileThere);
        QFETCH(QStringList, arguments);
        QFETCH(QString, dataHomeBelow);
        LauncherSandbox box;
        box.dataHomeBelow = dataHomeBelow;
        if (emptyFileThere) {
            box.MakeDataFolder();
            WriteFileBytes(box.HandOff(), QByteArray());
            QVERIFY(QFileInfo::exists(box.HandOff()));
        }

        QProcess launcher;
        QVERIFY(box.Run(launcher, arguments));
        QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
        QCOMPARE(launcher.exitCode(), 0);

        QVERIFY(QFileInfo(box.DataPath()).isDir());
        QVERIFY(!QFileInfo::exists(box.HandOff()));
        // The launcher makes only the data folder itself, as the billing program's rule does.
        QCOMPARE(QDir(box.DataPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
        // Every level it makes is private to the user, the data folder's own too.
        QStringList made;
        if (!emptyFileThere)
            made << box.DataPath() << QFileInfo(QDir::cleanPath(box.DataPath())).path();
        if (!dataHomeBelow.isEmpty())
            made << box.DataHome() << QFileInfo(box.DataHome()).path();
        for (const QString& level : made) {
            struct stat info {};
            QCOMPARE(::stat(QFile::encodeName(level).constData(), &info), 0);
            QCOMPARE(info.st_mode & 07777, mode_t(0700));
        }
        QVERIFY(box.opener.NoCallWithin());
    }

    void linkPassedWhole_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("web address")
            << QByteArray("https://tarvo.example/") << QString("https://tarvo.example/");
        QTest::newRow("trailing blanks and line break kept")
            << QByteArray("https://tarvo.example/a b  \r\n") << QString("https://tarvo.example/a b  \r\n");
        const char* metacharacters =
            "https://tarvo.example/?a=1;touch ran1&b=$(touch ran2)`touch ran3` | touch ran4 "
            "&& touch ran5 > ran6 'q' \"d\" \\ *\ntouch ran7\n";
        QTest::newRow("shell metacharacters")
            << QByteArray(metacharacters) << QString::fromLatin1(metacharacters);
        QTest::newRow("Windows-1252 text")
            << QByteArray("https://tarvo.example/caf\xE9\x80") << QString::fromUtf8("https://tarvo.example/café€");
    }
    void linkPassedWhole()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        LauncherSandbox box;
        box.MakeDataFolder();
        WriteFileBytes(box.HandOff(), content);

        QProcess launcher;
        QVERIFY(box.Run(launcher));
        QCOMPARE(launcher.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(box.HandOff()));

        QVERIFY(box.opener.WaitForCall());
        QCOMPARE(box.opener.Calls(), QList<QStringList>{QStringList{expected}});
        QCOMPARE(QDir(box.work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }

    // The opener must get the file whole as one link: a NUL byte would cut its
    // argument short and a leading "-" would make it an option. Such a file is
    // refused: nothing opens, the file stays as it was, one line says why.
    void noSingleLinkIsLeft_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("NUL byte inside") << QByteArray("https://a\0b/", 12);
        QTest::newRow("NUL byte at the end") << QByteArray("https://tarvo.example/\0", 23);
        QTest::newRow("leading dash") << QByteArray("-https://tarvo.example/");
        QTest::newRow("an option of the opener") << QByteArray("--manual");
    }
    void noSingleLinkIsLeft()
    {
        QFETCH(QByteArray, content);
        LauncherSandbox box;
        box.MakeDataFolder();
        WriteFileBytes(box.HandOff(), content);

        QProcess launcher;
        QVERIFY(box.Run(launcher));
        QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
        QCOMPARE(launcher.exitCode(), 0);
        QVERIFY(box.opener.NoCallWithin());
        QCOMPARE(FileBytes(box.HandOff()), content);
        // One line of the launcher's own, whatever Qt says beside it.
        const QList<QByteArray> lines = launcher.readAllStandardError().split('\n');
        QList<QByteArray> own;
        for (const QByteArray& line : lines)
            if (line.startsWith("zelk2: "))
                own << line;
        QCOMPARE(own.size(), 1);
        QVERIFY2(own[0].contains("no single link"), own[0].constData());
    }

    // Without a display the launcher neither aborts nor opens anything: one
    // line on standard error, the end with 0, the hand-off file untouched.
    void noDisplay_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        QTest::newRow("no display named") << QString() << QString();
        QTest::newRow("X display that is not there") << QString("xcb") << QString(":93");
        QTest::newRow("Wayland display that is not there") << QString("wayland") << QString();
    }
    void noDisplay()
    {
        QFETCH(QString, platform);
        QFETCH(QString, display);
        LauncherSandbox box;
        box.MakeDataFolder();
        const QByteArray link("https://tarvo.example/");
        WriteFileBytes(box.HandOff(), link);

        QProcessEnvironment environment = box.Environment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        if (!platform.isEmpty())
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        if (!display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), display);
        QTemporaryDir runtime;
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        QProcess launcher;
        launcher.setProcessEnvironment(environment);
        launcher.setWorkingDirectory(box.work.path());
        launcher.start(LauncherFile());
        QVERIFY(launcher.waitForFinished(30000));
        const QByteArray err = launcher.readAllStandardError();
        QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
        QVERIFY2(launcher.exitCode() == 0, err.constData());
        QVERIFY2(err.count('\n') == 1 && err.startsWith("zelk2: no display"), err.constData());
        QVERIFY(box.opener.NoCallWithin());
        QCOMPARE(FileBytes(box.HandOff()), link);
    }

    // The hand-off read is bounded: a link up to 32 KiB (within what one
    // argument of a started program may hold, whatever its characters) is
    // opened; a longer file, a sparse one of 4 GiB and more included, is no
    // link: the launcher ends normally, opens nothing and leaves the file.
    void handOffReadIsBounded_data()
    {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<bool>("opened");
        QTest::newRow("at the limit") << qint64(32768) << true;
        QTest::newRow("one byte more") << qint64(32769) << false;
        // A length that an int cuts to 74.
        QTest::newRow("4 GiB and 74 bytes, sparse") << (qint64(1) << 32) + 74 << false;
    }
    void handOffReadIsBounded()
    {
        QFETCH(qint64, length);
        QFETCH(bool, opened);
        LauncherSandbox box;
        box.MakeDataFolder();
        const QByteArray link("https://tarvo.example/?");
        if (length <= (1 << 20)) {
            WriteFileBytes(box.HandOff(), link + QByteArray(length - link.size(), 'a'));
        } else {
            WriteFileBytes(box.HandOff(), link);
            QFile file(box.HandOff());
            QVERIFY(file.resize(length)); // the rest a hole: no disk is used
        }

        QProcess launcher;
        QVERIFY(box.Run(launcher));
        QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
        QCOMPARE(launcher.exitCode(), 0);
        if (opened) {
            QVERIFY(box.opener.WaitForCall());
            QCOMPARE(box.opener.Calls().size(), 1);
            QCOMPARE(box.opener.Calls()[0].size(), 1);
            QCOMPARE(box.opener.Calls()[0][0].size(), length);
            QVERIFY(!QFileInfo::exists(box.HandOff()));
            return;
        }
        QVERIFY(box.opener.NoCallWithin());
        QCOMPARE(QFileInfo(box.HandOff()).size(), length);
    }

    // A hand-off file the launcher may not open: the lock message, answered
    // by the message recorder, then the end with 0; the file is neither read
    // nor deleted and nothing opens. Run as an unprivileged user, since root
    // ignores permission bits.
    void lockedHandOffFileShowsTheLockMessage()
    {
        LauncherSandbox box;
        ::chmod(QFile::encodeName(box.home.path()).constData(), 0755);
        box.MakeDataFolder();
        const QByteArray link("https://tarvo.example/");
        WriteFileBytes(box.HandOff(), link);
        ::chmod(QFile::encodeName(box.HandOff()).constData(), 0);

        // The unprivileged user runs copies it can reach wherever the build lies.
        ReachableCopy reachable;
        QVERIFY(reachable.AddFile(LauncherFile()));
        QVERIFY(reachable.AddFile(QStringLiteral(MESSAGE_RECORDER)));

        QProcess launcher;
        QProcessEnvironment environment = box.Environment();
        PreloadMessageRecorder(environment,
                               reachable.Path(QFileInfo(QStringLiteral(MESSAGE_RECORDER)).fileName()));
        launcher.setProcessEnvironment(environment);
        launcher.setWorkingDirectory(box.work.path());
        StartUnprivileged(launcher, reachable.Path(QStringLiteral("zelk2")));
        QVERIFY(launcher.waitForFinished(30000));
        const QByteArray out = launcher.readAllStandardOutput();
        QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
        QCOMPARE(launcher.exitCode(), 0);

        const QList<RecordedMessage> messages = RecordedMessages(out);
        QVERIFY2(messages.size() == 1, out.constData());
        QCOMPARE(messages[0].title, QStringLiteral("TarvoLauncher"));
        QCOMPARE(messages[0].text, LockMessageText());
        QCOMPARE(messages[0].icon, int(QMessageBox::Warning));
        QCOMPARE(messages[0].buttons, QList<int>{QMessageBox::Ok});

        QVERIFY(box.opener.NoCallWithin());
        ::chmod(QFile::encodeName(box.HandOff()).constData(), 0600);
        QCOMPARE(FileBytes(box.HandOff()), link);
    }
};

FENDREL_TEST(LauncherTest)
#include "launcher_test.moc"
