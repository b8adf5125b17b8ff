// Start-up on a temporary data home: the folder tree, Tot.dat, the total shown,
// and the fallback data folder.

#include "core/global.h"
#include "core/layouts.h"
#include "frame/edit.h"
#include "frame/startup.h"
#include "frame/totals_panel.h"
#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QtTest>
#include <memory>

namespace {

QString TotPath(const QTemporaryDir& home)
{
    return home.path() + QStringLiteral("/Tarvo Software/Quillet/Tot.dat");
}

// Points the per-user data folder (and the window registry) at temporary
// folders for the life of the object.
class StartUpHome {
public:
    StartUpHome()
    {
        Save("XDG_DATA_HOME", 0);
        Save("XDG_RUNTIME_DIR", 1);
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    ~StartUpHome()
    {
        Restore("XDG_DATA_HOME", 0);
        Restore("XDG_RUNTIME_DIR", 1);
    }
    QTemporaryDir home;
    QTemporaryDir runtime;

private:
    void Save(const char* name, int i)
    {
        had_[i] = qEnvironmentVariableIsSet(name);
        old_[i] = qgetenv(name);
    }
    void Restore(const char* name, int i)
    {
        if (had_[i])
            qputenv(name, old_[i]);
        else
            qunsetenv(name);
    }
    bool had_[2] = {};
    QByteArray old_[2];
};

} // namespace

class StartupTest : public QObject {
    Q_OBJECT
private slots:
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
        const QByteArray value = EncodeMoney(Money::FromUnits(12345000));
        QTest::newRow("1234.5") << value << "1234.50" << value;
        QTest::newRow("negative") << EncodeMoney(Money::FromUnits(-52570)) << "-5.25"
                                  << EncodeMoney(Money::FromUnits(-52570));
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

    void unusableDataFolderIsReported()
    {
        // The per-user folder itself is never made: when it is missing, Tot.dat
        // cannot be opened, the user is told which file, and start-up stops.
        StartUpHome env;
        qputenv("XDG_DATA_HOME", QFile::encodeName(env.home.path() + QStringLiteral("/absent")));
        SeenMessage seen;
        AcceptNextMessage(&seen);
        std::unique_ptr<Edit> edit(Main());
        QVERIFY(!edit);
        QCOMPARE(seen.count, 1);
        QCOMPARE(seen.title, QStringLiteral(" Tarvo Quillet"));
        QVERIFY2(seen.text.contains(QLatin1String("/absent/Tarvo Software/Quillet/Tot.dat")),
                 qPrintable(seen.text));
        QVERIFY(!QFileInfo::exists(env.home.path() + QStringLiteral("/absent")));
    }

    void fallbackFolder_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("level");
        QTest::newRow("known user") << "alice" << "alice";
        QTest::newRow("no user name") << "" << "All Users";
    }
    void fallbackFolder()
    {
        QFETCH(QString, user);
        QFETCH(QString, level);
        QTemporaryDir root;
        const QString base = root.path() + QLatin1Char('/');
        Global::UserName = user;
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
