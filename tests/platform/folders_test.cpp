// The per-user data folder (made when missing), folder making, the user name and the program folder.

#include "platform/folders.h"

#include "support/test_registry.h"

#include <QtTest>
#include <QTemporaryDir>

#include <sys/stat.h>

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

int ModeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return -1;
    return static_cast<int>(info.st_mode & 07777);
}

} // namespace

class FoldersTest : public QObject {
    Q_OBJECT
private slots:
    void specialFolder_data()
    {
        // "@" stands for a fresh temporary folder; "-" leaves the variable unset.
        QTest::addColumn<QString>("dataHome");
        QTest::addColumn<QString>("home");
        QTest::addColumn<int>("folder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("data home") << "@/data" << "@/me" << 26 << "@/data";
        QTest::newRow("trailing slash dropped") << "@/data/" << "@/me" << 26 << "@/data";
        QTest::newRow("relative data home ignored") << "rel/data" << "@/me" << 26
                                                    << "@/me/.local/share";
        QTest::newRow("unset data home") << "-" << "@/me" << 26 << "@/me/.local/share";
        QTest::newRow("no usable folder") << "-" << "relative" << 26 << "<bad>";
        QTest::newRow("other folder number") << "@/data" << "@/me" << 5 << "<bad>";
    }
    void specialFolder()
    {
        QFETCH(QString, dataHome);
        QFETCH(QString, home);
        QFETCH(int, folder);
        QFETCH(QString, expected);
        QTemporaryDir root;
        const auto place = [&](QString text) { return text.replace(u'@', root.path()); };
        const QByteArray dataHomeBytes = QFile::encodeName(place(dataHome));
        const QByteArray homeBytes = QFile::encodeName(place(home));
        EnvOverride a("XDG_DATA_HOME", dataHome == QLatin1String("-") ? nullptr : &dataHomeBytes);
        EnvOverride b("HOME", &homeBytes);
        QCOMPARE(GetSpecialFolder(folder, 0), place(expected));
        // No other folder is ever made.
        if (expected == QLatin1String("<bad>"))
            QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                     QStringList());
    }

    // The variable that gives the data folder is named when its bytes are not
    // UTF-8; one that gives no folder is not looked at.
    void undecodableDataHomeVariable_data()
    {
        QTest::addColumn<QByteArray>("dataHome"); // "-" unset
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QString>("named");
        QTest::newRow("UTF-8 data home") << QByteArray("/d/caf\xc3\xa9") << QByteArray("/h") << "";
        QTest::newRow("Latin-1 data home") << QByteArray("/d/caf\xe9") << QByteArray("/h") << "XDG_DATA_HOME";
        QTest::newRow("cut UTF-8 data home") << QByteArray("/d/\xc3") << QByteArray("/h") << "XDG_DATA_HOME";
        QTest::newRow("Latin-1 home under a whole data home")
            << QByteArray("/d") << QByteArray("/h\xe9") << "";
        QTest::newRow("Latin-1 home, data home unset") << QByteArray("-") << QByteArray("/h\xe9") << "HOME";
        QTest::newRow("Latin-1 home, relative data home")
            << QByteArray("rel\xe9") << QByteArray("/h\xe9") << "HOME";
    }
    void undecodableDataHomeVariable()
    {
        QFETCH(QByteArray, dataHome);
        QFETCH(QByteArray, home);
        QFETCH(QString, named);
        EnvOverride a("XDG_DATA_HOME", dataHome == "-" ? nullptr : &dataHome);
        EnvOverride b("HOME", &home);
        QCOMPARE(UndecodableDataHomeVariable(), named);
        if (!named.isEmpty())
            QVERIFY(UndecodableDataHomeMessage(named).contains(named));
    }

    // A new account may have no per-user data folder yet: each missing level is
    // made, private to the user; levels that exist keep their modes.
    void missingDataFolderIsMadePrivate_data()
    {
        QTest::addColumn<QString>("dataHome"); // under the temporary root; "-" unset
        QTest::addColumn<QString>("home");     // under the temporary root
        QTest::addColumn<QStringList>("made");
        QTest::newRow("data home missing")
            << "data" << "me" << QStringList{"data"};
        QTest::newRow("data home and its parents missing")
            << "a/b/data" << "me" << QStringList{"a", "a/b", "a/b/data"};
        QTest::newRow("home without .local")
            << "-" << "me" << QStringList{"me/.local", "me/.local/share"};
        QTest::newRow("home with .local only")
            << "-" << "old" << QStringList{"old/.local/share"};
        QTest::newRow("home itself missing")
            << "-" << "new" << QStringList{"new", "new/.local", "new/.local/share"};
    }
    void missingDataFolderIsMadePrivate()
    {
        QFETCH(QString, dataHome);
        QFETCH(QString, home);
        QFETCH(QStringList, made);
        QTemporaryDir root;
        const QString base = root.path() + QLatin1Char('/');
        QVERIFY(QDir().mkpath(base + QStringLiteral("me")));
        QVERIFY(QDir().mkpath(base + QStringLiteral("old/.local")));
        ::chmod(QFile::encodeName(base + QStringLiteral("me")).constData(), 0751);
        ::chmod(QFile::encodeName(base + QStringLiteral("old/.local")).constData(), 0755);
        const QByteArray dataHomeBytes = QFile::encodeName(base + dataHome);
        const QByteArray homeBytes = QFile::encodeName(base + home);
        EnvOverride a("XDG_DATA_HOME", dataHome == QLatin1String("-") ? nullptr : &dataHomeBytes);
        EnvOverride b("HOME", &homeBytes);

        const QString folder = GetSpecialFolder(kAppDataFolder, 0);
        QCOMPARE(folder, base + made.last());
        for (const QString& level : made)
            QCOMPARE(ModeOf(base + level), 0700);
        QCOMPARE(ModeOf(base + QStringLiteral("me")), 0751);
        QCOMPARE(ModeOf(base + QStringLiteral("old/.local")), 0755);
        // Asked again, nothing changes.
        ::chmod(QFile::encodeName(folder).constData(), 0750);
        QCOMPARE(GetSpecialFolder(kAppDataFolder, 0), folder);
        QCOMPARE(ModeOf(folder), 0750);
    }

    void dataFolderThatCannotBeMade()
    {
        // A file stands where a level should be: the path is still given, and
        // nothing is made; opening a file beneath it reports the failure.
        QTemporaryDir root;
        const QString blocker = root.path() + QStringLiteral("/file");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QByteArray dataHome = QFile::encodeName(blocker + QStringLiteral("/data"));
        EnvOverride a("XDG_DATA_HOME", &dataHome);
        QCOMPARE(GetSpecialFolder(kAppDataFolder, 0), blocker + QStringLiteral("/data"));
        QVERIFY(QFileInfo(blocker).isFile());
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
