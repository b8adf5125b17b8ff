// A data file that the user may not open: the lock message, then the end of
// the program, with the file untouched. Checked in a real process running as
// an unprivileged user, since root ignores permission bits.

#include "core/data_file.h"
#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QMessageBox>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class RefusedAccessTest : public QObject {
    Q_OBJECT
private:
    // Runs the probe on `path`; as root it drops to the unprivileged user first.
    static QProcess* RunProbe(const QString& path, const QString& title = QString())
    {
        auto* probe = new QProcess;
        QStringList arguments{path};
        if (!title.isNull())
            arguments << title;
        if (::geteuid() == 0) {
            probe->start(QStringLiteral("setpriv"),
                         QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                     QStringLiteral("--clear-groups"), QStringLiteral(REFUSED_PROBE)}
                             + arguments);
        } else {
            probe->start(QStringLiteral(REFUSED_PROBE), arguments);
        }
        return probe;
    }

    // A folder and a file the unprivileged user can see but not open.
    static QString LockedFile(const QTemporaryDir& dir)
    {
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        if (::geteuid() == 0) {
            const QString path = dir.path() + QStringLiteral("/Tot.dat");
            WriteFileBytes(path, QByteArray::fromHex("B0710B0000000000"));
            ::chmod(QFile::encodeName(path).constData(), 0);
            return path;
        }
        // Not root: a folder without write permission refuses the new file.
        const QString folder = dir.path() + QStringLiteral("/closed");
        QDir().mkdir(folder);
        ::chmod(QFile::encodeName(folder).constData(), 0555);
        return folder + QStringLiteral("/Tot.dat");
    }

private slots:
    void lockMessageThenEnd_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("billing program") << QString(" Tarvo Quillet");
        QTest::newRow("launcher") << QString("TarvoLauncher");
    }
    void lockMessageThenEnd()
    {
        QFETCH(QString, title);
        QTemporaryDir dir;
        const QString path = LockedFile(dir);
        const QByteArray before = FileBytes(path);

        std::unique_ptr<QProcess> probe(RunProbe(path, title));
        QVERIFY(probe->waitForFinished(30000));
        const QString out = QString::fromUtf8(probe->readAllStandardOutput());
        QCOMPARE(probe->exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe->exitCode(), 1);
        QVERIFY2(!out.contains(QLatin1String("open succeeded")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("title=[%1]").arg(title)), qPrintable(out));
        QVERIFY(out.contains(QStringLiteral("icon=%1").arg(int(QMessageBox::Warning))));
        QVERIFY(out.contains(QLatin1String("buttons=1")));
        QVERIFY2(out.contains(QStringLiteral("text=[%1]").arg(LockMessageText())), qPrintable(out));

        ::chmod(QFile::encodeName(path).constData(), 0600);
        QCOMPARE(FileBytes(path), before);
    }

    void openableFileNeedsNoMessage()
    {
        QTemporaryDir dir;
        ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
        std::unique_ptr<QProcess> probe(RunProbe(dir.path() + QStringLiteral("/new.dat")));
        QVERIFY(probe->waitForFinished(30000));
        QCOMPARE(probe->exitCode(), 0);
        QCOMPARE(probe->readAllStandardOutput(), QByteArray("open succeeded\n"));
    }
};

FENDREL_TEST(RefusedAccessTest)
#include "refused_access_test.moc"
