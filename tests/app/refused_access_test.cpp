// A data file that the user may not open: the lock message, then the end of
// the program, with the file untouched. Checked in real processes running as
// an unprivileged user, since root ignores permission bits: the billing
// program and the launcher themselves, with the message recorder standing in
// for the user in front of the message box.

#include "app/message_recorder.h"
#include "app/unprivileged_process.h"
#include "core/disk/data_file.h"
#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QMessageBox>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder the unprivileged user may enter and write in.
void OpenToTheUnprivileged(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    ::chmod(path.constData(), 0755);
    if (::geteuid() == 0)
        QVERIFY(::chown(path.constData(), kUnprivilegedUser, kUnprivilegedUser) == 0);
}

// The program folder, the message recorder and the probe, copied where the
// unprivileged user can reach them wherever the build lies.
struct ReachablePrograms : ReachableCopy {
    ReachablePrograms()
    {
        AddFolder(qEnvironmentVariable("FENDREL_PROGRAM_DIR"), QStringLiteral("app"));
        AddFile(QStringLiteral(MESSAGE_RECORDER));
        AddFile(QStringLiteral(REFUSED_PROBE));
    }
    QString Program(const QString& name) const { return Path(QStringLiteral("app/") + name); }
    QString Recorder() const { return Path(QFileInfo(QStringLiteral(MESSAGE_RECORDER)).fileName()); }
    QString Probe() const { return Path(QFileInfo(QStringLiteral(REFUSED_PROBE)).fileName()); }
};

} // namespace

class RefusedAccessTest : public QObject {
    Q_OBJECT
private:
    ReachablePrograms programs_;

private slots:
    void initTestCase() { QVERIFY(programs_.IsValid()); }

    void lockMessageThenEnd_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("file");     // in the data folder, locked
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("exitCode");     // -1: not part of the program's contract
        // The billing program meets its lock at start-up, on Tot.dat.
        QTest::newRow("billing program") << "fendrel" << "Tot.dat" << " Tarvo Quillet" << -1;
        QTest::newRow("launcher") << "zelk2" << "zelk.dat" << "TarvoLauncher" << 0;
    }
    void lockMessageThenEnd()
    {
        QFETCH(QString, program);
        QFETCH(QString, file);
        QFETCH(QString, title);
        QFETCH(int, exitCode);
        QTemporaryDir home;
        QTemporaryDir runtime;
        ::chmod(QFile::encodeName(home.path()).constData(), 0755);
        OpenToTheUnprivileged(runtime.path());
        const QString data = home.path() + QStringLiteral("/Tarvo Software/Quillet/");
        QVERIFY(QDir().mkpath(data));
        const QString path = data + file;
        const QByteArray before = QByteArray::fromHex("B0710B0000000000");
        WriteFileBytes(path, before);
        // Neither readable nor writable; as root the unprivileged user meets
        // it, otherwise its owner (who is not allowed to read it either).
        ::chmod(QFile::encodeName(path).constData(), 0);

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        PreloadMessageRecorder(environment, programs_.Recorder());
        process.setProcessEnvironment(environment);
        StartUnprivileged(process, programs_.Program(program));
        QVERIFY(process.waitForFinished(30000));
        const QByteArray out = process.readAllStandardOutput();
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        if (exitCode >= 0)
            QCOMPARE(process.exitCode(), exitCode);

        const QList<RecordedMessage> messages = RecordedMessages(out);
        QVERIFY2(messages.size() == 1, out.constData());
        QCOMPARE(messages[0].title, title);
        QCOMPARE(messages[0].text, LockMessageText());
        QCOMPARE(messages[0].icon, int(QMessageBox::Warning));
        QCOMPARE(messages[0].buttons, QList<int>{QMessageBox::Ok});

        ::chmod(QFile::encodeName(path).constData(), 0600);
        QCOMPARE(FileBytes(path), before);
    }

    // A file the user may open needs no message: a new one, or a read-only
    // one of the user's own, which is made writable and opened (only another
    // user than root meets the refusal that this answers).
    void openableFileNeedsNoMessage_data()
    {
        QTest::addColumn<bool>("readOnly"); // false: a new file
        QTest::newRow("new file") << false;
        QTest::newRow("read-only file of the user's own") << true;
    }
    void openableFileNeedsNoMessage()
    {
        QFETCH(bool, readOnly);
        QTemporaryDir dir;
        ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
        const QString path = dir.path() + QStringLiteral("/account.dat");
        const QByteArray name = QFile::encodeName(path);
        if (readOnly) {
            WriteFileBytes(path, QByteArray(8, '\0'));
            if (::geteuid() == 0)
                QVERIFY(::chown(name.constData(), kUnprivilegedUser, kUnprivilegedUser) == 0);
            QVERIFY(::chmod(name.constData(), 0444) == 0);
        }
        QProcess probe;
        StartUnprivileged(probe, programs_.Probe(), {path});
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.readAllStandardOutput(), QByteArray("open succeeded\n"));
        QCOMPARE(probe.exitCode(), 0);
        struct stat info {};
        QVERIFY(::stat(name.constData(), &info) == 0);
        QVERIFY(info.st_mode & S_IWUSR);
    }
};

FENDREL_TEST(RefusedAccessTest)
#include "refused_access_test.moc"
