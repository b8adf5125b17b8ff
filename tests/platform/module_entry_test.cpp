// The one loader of the program's modules: what it says of an entry that is
// missing or of another version, with the module's path as it stands, and of
// a module that cannot be opened.

#include "platform/module_entry.h"

#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

struct TestEntry {
    int version;
    int payload;
};

constexpr ModuleKind kTestModule{"plugins/test.so", "test_entry", 4, "test module"};

} // namespace

class ModuleEntryTest : public QObject {
    Q_OBJECT
private slots:
    // The folder's name carries what a message template would read as its
    // own markers: the path must come out as it went in.
    void acceptedEntries_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("problem");
        const QString path = QStringLiteral("/opt/50%1%2%3%4 off/plugins/test.so");
        QTest::newRow("no entry") << false << 4 << path + QStringLiteral(" has no entry test_entry");
        QTest::newRow("an older version")
            << true << 3
            << path + QStringLiteral(" is a test module of version 3; this program needs version 4");
        QTest::newRow("its version") << true << 4 << QString();
    }
    void acceptedEntries()
    {
        QFETCH(bool, present);
        QFETCH(int, version);
        QFETCH(QString, problem);
        const TestEntry entry{version, 7};
        QString said;
        const void* accepted =
            AcceptedModuleEntry(present ? &entry : nullptr, kTestModule,
                                QStringLiteral("/opt/50%1%2%3%4 off/plugins/test.so"), &said);
        QCOMPARE(said, problem);
        QCOMPARE(accepted, problem.isEmpty() ? static_cast<const void*>(&entry) : nullptr);
    }

    void missingModule()
    {
        QTemporaryDir folder;
        QString said;
        QVERIFY(!LoadModuleEntry(folder.path() + QLatin1Char('/'), kTestModule, &said));
        QVERIFY2(said.contains(QStringLiteral("plugins/test.so")), qPrintable(said));
    }
};

FENDREL_TEST(ModuleEntryTest)
#include "module_entry_test.moc"
