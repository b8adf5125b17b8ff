// Which commands start without an application object: those that only read
// and print. A command that writes holds the folder and asks the window
// registry, whose sockets need Qt's event loop, so it must never be among them.

#include "cli/cli_options.h"

#include "support/test_registry.h"

#include <QtTest>

class CommandStartTest : public QObject {
    Q_OBJECT

private slots:
    void onlyReads_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("onlyReads");

        QTest::newRow("clients") << QStringList{"clients", "--format", "csv"} << true;
        QTest::newRow("rates") << QStringList{"rates"} << true;
        QTest::newRow("charges") << QStringList{"charges", "Acme"} << true;
        QTest::newRow("history") << QStringList{"history"} << true;
        QTest::newRow("archive") << QStringList{"archive"} << true;
        QTest::newRow("statement") << QStringList{"statement", "Acme"} << true;
        QTest::newRow("balances") << QStringList{"balances"} << true;
        QTest::newRow("aging") << QStringList{"aging"} << true;
        QTest::newRow("check") << QStringList{"check"} << true;
        QTest::newRow("check --repair") << QStringList{"check", "--repair"} << false;
        QTest::newRow("restore") << QStringList{"restore", "Acme"} << false;
        QTest::newRow("import") << QStringList{"import", "hours.csv"} << false;
        QTest::newRow("import --dry-run") << QStringList{"import", "hours.csv", "--dry-run"} << false;
        QTest::newRow("backup") << QStringList{"backup", "set.tgz"} << false;
        QTest::newRow("restore-backup") << QStringList{"restore-backup", "set.tgz"} << false;
    }

    void onlyReads()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, onlyReads);
        const CliParse parse =
            ParseCommandLine(QStringList{"fendrel-cli", "--data", "/nowhere/"} + arguments);
        QVERIFY2(parse.request, qPrintable(parse.error));
        QCOMPARE(OnlyReads(*parse.request), onlyReads);
    }
};

FENDREL_TEST(CommandStartTest)
#include "command_start_test.moc"
