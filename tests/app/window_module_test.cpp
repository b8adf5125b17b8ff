// The program's first copy loads its windows from the module beside it. A
// module that is missing, has no entry or is of another version ends the
// start with 1 and one line on standard error that says why; no window is
// shown and nothing is called in the module.

#include "app/gui_module_entry.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString ProgramFolder()
{
    return qEnvironmentVariable("FENDREL_PROGRAM_DIR") + u'/';
}

} // namespace

class WindowModuleTest : public QObject {
    Q_OBJECT
private slots:
    void unusableModuleEndsTheStart_data()
    {
        QTest::addColumn<QString>("module"); // copied in as the window module; "" for none
        QTest::addColumn<QString>("reason"); // what the line says after the module's path
        QTest::newRow("missing") << QString() << QStringLiteral(": cannot open shared object file");
        QTest::newRow("no entry") << ProgramFolder() + QStringLiteral("plugins/fendrel-print.so")
                                  << QStringLiteral(" has no entry fendrel_gui_entry");
        QTest::newRow("another version")
            << QStringLiteral(OTHER_VERSION_GUI_MODULE)
            << QStringLiteral(" is a window module of version %1; this program needs version %2")
                   .arg(kGuiEntryVersion + 1)
                   .arg(kGuiEntryVersion);
    }
    void unusableModuleEndsTheStart()
    {
        QFETCH(QString, module);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        QTemporaryDir dataHome;
        QTemporaryDir runtime;
        const QString program = folder.filePath(QStringLiteral("fendrel"));
        QVERIFY(QFile::copy(ProgramFolder() + QStringLiteral("fendrel"), program));
        const QString modulePath = folder.filePath(QLatin1String(kGuiModuleFile));
        if (!module.isEmpty()) {
            QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("plugins")));
            QVERIFY(QFile::copy(module, modulePath));
        }

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        QProcess start;
        start.setProcessEnvironment(environment);
        start.start(program, {});
        const bool ended = start.waitForFinished(10000);
        if (!ended) {
            start.kill();
            start.waitForFinished();
        }
        QVERIFY2(ended, "the start went on without its window module");
        QCOMPARE(start.exitStatus(), QProcess::NormalExit);
        QCOMPARE(start.exitCode(), 1);
        QCOMPARE(start.readAllStandardOutput(), QByteArray());
        const QString err = QString::fromLocal8Bit(start.readAllStandardError());
        const QString expected =
            QStringLiteral("fendrel: the program's windows cannot be loaded: ") + modulePath + reason;
        QVERIFY2(err.startsWith(expected) && err.endsWith(u'\n') && err.count(u'\n') == 1,
                 qPrintable(err));
    }
};

FENDREL_TEST(WindowModuleTest)
#include "window_module_test.moc"
