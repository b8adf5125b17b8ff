// The billing program's command line, in real processes: --help and --version
// answer and end with 0, anything unknown ends with 2 and a usage on standard
// error, and none of them opens a window (no display is given, and none is
// needed), makes the data folder or looks for a running copy. Qt's own options
// are left for Qt.

#include "app/command_line.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <vector>

namespace {

QString ProgramFile()
{
    return qEnvironmentVariable("FENDREL_PROGRAM_DIR") + QStringLiteral("/fendrel");
}

// Everything under `folder`, hidden names included.
QStringList Contents(const QString& folder)
{
    return SnapshotOf(folder).keys();
}

// A fresh home, data home and runtime folder, no display of any kind and no
// platform chosen: a program that tried to open a window would fail to start.
struct BareSession {
    QTemporaryDir home;
    QTemporaryDir dataHome;
    QTemporaryDir runtime;

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        return environment;
    }

    bool Untouched() const
    {
        return Contents(home.path()).isEmpty() && Contents(dataHome.path()).isEmpty()
               && Contents(runtime.path()).isEmpty();
    }
};

// What AnswerCommandLine wrote to one of its streams.
QByteArray ReadBack(std::FILE* stream)
{
    std::rewind(stream);
    QByteArray text;
    char buffer[256];
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, stream))
        text.append(buffer, qsizetype(n));
    return text;
}

const QByteArray kUsage("Usage: fendrel [--help | --version]\n");

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void answeredWithoutStarting_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("outStart"); // the standard output begins with it
        QTest::addColumn<QByteArray>("errStart"); // the standard error begins with it
        const QByteArray version = QByteArray("fendrel ") + FENDREL_VERSION + '\n';
        const QByteArray unknown("fendrel: unknown option ");

        QTest::newRow("--help") << QStringList{"--help"} << 0 << kUsage << QByteArray();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << kUsage << QByteArray();
        QTest::newRow("--version") << QStringList{"--version"} << 0 << version << QByteArray();
        QTest::newRow("Qt's options before --version")
            << QStringList{"-style", "fusion", "-reverse", "--platform", "offscreen", "--version"} << 0
            << version << QByteArray();
        QTest::newRow("first answer wins") << QStringList{"--version", "--help"} << 0 << version
                                           << QByteArray();
        QTest::newRow("unknown long option")
            << QStringList{"--frobnicate"} << 2 << QByteArray() << unknown + "'--frobnicate'\n" + kUsage;
        QTest::newRow("unknown short option")
            << QStringList{"-x"} << 2 << QByteArray() << unknown + "'-x'\n" + kUsage;
        QTest::newRow("unknown option before --help")
            << QStringList{"--bogus", "--help"} << 2 << QByteArray() << unknown + "'--bogus'\n" + kUsage;
        QTest::newRow("--version with a value is unknown")
            << QStringList{"--version=2"} << 2 << QByteArray() << unknown + "'--version=2'\n" + kUsage;
        QTest::newRow("a file name")
            << QStringList{"Tot.dat"} << 2 << QByteArray()
            << QByteArray("fendrel: unexpected argument 'Tot.dat'\n") + kUsage;
        QTest::newRow("Qt option without its value")
            << QStringList{"-platform"} << 2 << QByteArray()
            << QByteArray("fendrel: option needs a value: '-platform'\n") + kUsage;
    }
    void answeredWithoutStarting()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, outStart);
        QFETCH(QByteArray, errStart);
        BareSession session;
        QProcess program;
        program.setProcessEnvironment(session.Environment());
        program.setWorkingDirectory(session.home.path());
        program.start(ProgramFile(), arguments);
        QVERIFY(program.waitForFinished(30000));
        const QByteArray out = program.readAllStandardOutput();
        const QByteArray err = program.readAllStandardError();

        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == exitCode, err.constData());
        QVERIFY2(out.startsWith(outStart), out.constData());
        QVERIFY2(err.startsWith(errStart), err.constData());
        // Each answer goes to one stream only.
        QVERIFY2(outStart.isEmpty() ? out.isEmpty() : err.isEmpty(), (out + err).constData());
        if (exitCode == 2) // the usage is short: it points to --help for more
            QCOMPARE(err.count('\n'), 3);
        QVERIFY2(session.Untouched(), qPrintable(Contents(session.home.path()).join(u'\n')
                                                 + Contents(session.dataHome.path()).join(u'\n')
                                                 + Contents(session.runtime.path()).join(u'\n')));
    }

    void helpNamesEveryOption()
    {
        BareSession session;
        QProcess program;
        program.setProcessEnvironment(session.Environment());
        program.start(ProgramFile(), {QStringLiteral("--help")});
        QVERIFY(program.waitForFinished(30000));
        const QByteArray out = program.readAllStandardOutput();
        for (const char* part : {"-h, --help", "--version", "Tarvo Software/Quillet", "fendrel(1)"})
            QVERIFY2(out.contains(part), part);
    }

    // An answer that cannot be written is a failure, not a silent success.
    void unwritableAnswerEndsWithOne()
    {
        BareSession session;
        QProcess program;
        program.setProcessEnvironment(session.Environment());
        program.setStandardOutputFile(QStringLiteral("/dev/full"));
        program.start(ProgramFile(), {QStringLiteral("--version")});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
    }

    // With nothing to answer the program starts as usual, Qt's options left
    // in place for QApplication; nothing is written.
    void startsWithNoneOrQtOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none") << QStringList{};
        QTest::newRow("platform") << QStringList{"-platform", "offscreen"};
        QTest::newRow("double-dash platform") << QStringList{"--platform", "offscreen"};
        QTest::newRow("style forms") << QStringList{"-style=fusion", "-style", "fusion", "-stylesheet", "a.qss"};
        QTest::newRow("session restart") << QStringList{"-session", "10ab3f", "-reverse"};
        QTest::newRow("X11 options") << QStringList{"-display", ":1", "-geometry", "10x10", "-name", "n", "-sync"};
    }
    void startsWithNoneOrQtOptions()
    {
        QFETCH(QStringList, arguments);
        std::vector<QByteArray> bytes{QByteArray("fendrel")};
        for (const QString& argument : arguments)
            bytes.push_back(argument.toUtf8());
        std::vector<const char*> argv;
        for (const QByteArray& argument : bytes)
            argv.push_back(argument.constData());
        argv.push_back(nullptr);

        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        QVERIFY(out && err);
        const std::optional<int> answer = AnswerCommandLine(int(bytes.size()), argv.data(), out, err);
        const QByteArray written = ReadBack(out) + ReadBack(err);
        std::fclose(out);
        std::fclose(err);
        QVERIFY2(!answer.has_value(), qPrintable(QString::number(answer.value_or(-1))));
        QCOMPARE(written, QByteArray());
    }
};

FENDREL_TEST(CommandLineTest)
#include "command_line_test.moc"
