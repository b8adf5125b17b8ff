// The per-user data folder, folder making, the user name and the program folder.

#include "platform/folders.h"

#include "support/test_registry.h"

#include <QtTest>
#include <QTemporaryDir>

namespace {

// Sets or clears an environment variable for the life of the object.
class EnvOverride {
public:
    EnvOverride(const char* name, const QByteArray* value) : name_(name)
    {
        had_ = qEnvironmentVariableIsSet(name);
        old_ = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~EnvOverride()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

} // namespace

class FoldersTest : public QObject {
    Q_OBJECT
private slots:
    void specialFolder_data()
    {
        QTest::addColumn<QString>("dataHome"); // "-" leaves the variable unset
        QTest::addColumn<QString>("home");
        QTest::addColumn<int>("folder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("data home") << "/srv/me/data" << "/home/me" << 26 << "/srv/me/data";
        QTest::newRow("trailing slash dropped") << "/srv/me/data/" << "/home/me" << 26
                                                << "/srv/me/data";
        QTest::newRow("relative data home ignored") << "rel/data" << "/home/me" << 26
                                                    << "/home/me/.local/share";
        QTest::newRow("unset data home") << "-" << "/home/me" << 26 << "/home/me/.local/share";
        QTest::newRow("no usable folder") << "-" << "relative" << 26 << "<bad>";
        QTest::newRow("other folder number") << "/srv/me/data" << "/home/me" << 5 << "<bad>";
    }
    void specialFolder()
    {
        QFETCH(QString, dataHome);
        QFETCH(QString, home);
        QFETCH(int, folder);
        QFETCH(QString, expected);
        const QByteArray dataHomeBytes = dataHome.toUtf8();
        const QByteArray homeBytes = home.toUtf8();
        EnvOverride a("XDG_DATA_HOME", dataHome == QLatin1String("-") ? nullptr : &dataHomeBytes);
        EnvOverride b("HOME", &homeBytes);
        QCOMPARE(GetSpecialFolder(folder, 0), expected);
    }

    void makeFolderOneLevelAndSilent()
    {
        QTemporaryDir dir;
        const QString base = dir.path() + QLatin1Char('/');
        MakeFolder(base + QStringLiteral("one/"));
        QVERIFY(QFileInfo(base + QStringLiteral("one")).isDir());
        MakeFolder(base + QStringLiteral("one/")); // exists already: ignored
        MakeFolder(base + QStringLiteral("missing/two/")); // parent missing: ignored
        QVERIFY(!QFileInfo::exists(base + QStringLiteral("missing")));
        MakeFolder(QString()); // nothing to do
    }

    void userAndProgramFolder()
    {
        QVERIFY(!LogonUserName().isEmpty());
        const QString folder = ProgramFolder();
        QVERIFY(folder.endsWith(QLatin1Char('/')));
        QVERIFY(QFileInfo::exists(folder + QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
    }
};

FENDREL_TEST(FoldersTest)
#include "folders_test.moc"
