// The folders the programs make: the data folder's levels private to the
// user, each flushed into the folder that holds it before the next is made.

#include "core/disk/file_calls.h"
#include "core/disk/private_folder.h"
#include "platform/folders.h"

#include "support/env_override.h"
#include "support/test_registry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>

namespace {

int ModeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return -1;
    return static_cast<int>(info.st_mode & 07777);
}

// The calls that make or flush a folder, in the order they came.
class FolderCalls {
public:
    FolderCalls()
    {
        SetFileCallHook([this](const char* call) {
            if (qstrcmp(call, "mkdir") == 0 || qstrcmp(call, "fsync") == 0)
                calls_.append(QString::fromLatin1(call));
            return 0;
        });
    }
    ~FolderCalls() { SetFileCallHook(nullptr); }
    QStringList calls() const { return calls_; }

private:
    QStringList calls_;
};

} // namespace

class PrivateFolderTest : public QObject {
    Q_OBJECT
private slots:
    // A new account may have no per-user data folder yet: each missing level
    // down to the data folder is made, private to the user, and flushed
    // before the next is made; levels that exist keep their modes.
    void dataFolderLevelsAreMadePrivate_data()
    {
        QTest::addColumn<QString>("dataHome"); // under the temporary root; "-" unset
        QTest::addColumn<QString>("home");     // under the temporary root
        QTest::addColumn<QStringList>("made"); // below the root, the data folder's two last
        const QString data = QStringLiteral("/Tarvo Software/Quillet");
        QTest::newRow("data home there") << "me" << "me" << QStringList{};
        QTest::newRow("data home missing") << "data" << "me" << QStringList{"data"};
        QTest::newRow("data home and its parents missing")
            << "a/b/data" << "me" << QStringList{"a", "a/b", "a/b/data"};
        QTest::newRow("home without .local")
            << "-" << "me" << QStringList{"me/.local", "me/.local/share"};
        QTest::newRow("home with .local only") << "-" << "old" << QStringList{"old/.local/share"};
        QTest::newRow("home itself missing")
            << "-" << "new" << QStringList{"new", "new/.local", "new/.local/share"};
    }
    void dataFolderLevelsAreMadePrivate()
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
        const QString special = SpecialFolderPath(kAppDataFolder);
        const QString within = special.mid(base.size());
        made << within + QStringLiteral("/Tarvo Software")
             << within + QStringLiteral("/Tarvo Software/Quillet");

        FolderCalls calls;
        const QString folder = BuildDataPath(special, QStringLiteral("me"));
        QCOMPARE(folder, special + QStringLiteral("/Tarvo Software/Quillet/"));
        for (const QString& level : made)
            QCOMPARE(ModeOf(base + level), 0700);
        QCOMPARE(ModeOf(base + QStringLiteral("me")), 0751);
        QCOMPARE(ModeOf(base + QStringLiteral("old/.local")), 0755);
        // Every level made is flushed before the next one is made: the last
        // mkdirs each followed by their flush, and no flush for a level
        // that stood already.
        const QStringList seen = calls.calls();
        QCOMPARE(seen.count(QStringLiteral("fsync")), made.size());
        QStringList tail;
        for (qsizetype i = 0; i < made.size(); ++i)
            tail << QStringLiteral("mkdir") << QStringLiteral("fsync");
        QCOMPARE(seen.mid(seen.size() - tail.size()), tail);

        // Built again, nothing changes and nothing is flushed.
        ::chmod(QFile::encodeName(folder).constData(), 0750);
        FolderCalls again;
        QCOMPARE(BuildDataPath(special, QStringLiteral("me")), folder);
        QCOMPARE(ModeOf(folder), 0750);
        QCOMPARE(again.calls().count(QStringLiteral("fsync")), 0);
    }

    void fallbackDataFolderIsMadePrivate()
    {
        QTemporaryDir root;
        const QString base = root.path() + QLatin1Char('/');
        const QString folder = BuildDataPath(QStringLiteral("<bad>"), QString(), base);
        QCOMPARE(folder, base + QStringLiteral("All Users/.local/share/Tarvo Software/Quillet/"));
        for (const char* level : {"All Users", "All Users/.local", "All Users/.local/share",
                                     "All Users/.local/share/Tarvo Software",
                                     "All Users/.local/share/Tarvo Software/Quillet"})
            QCOMPARE(ModeOf(base + level), 0700);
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
        QCOMPARE(BuildDataPath(blocker + QStringLiteral("/data"), QString()),
                 blocker + QStringLiteral("/data/Tarvo Software/Quillet/"));
        QVERIFY(QFileInfo(blocker).isFile());
    }

    void makePrivateFolder_data()
    {
        QTest::addColumn<QString>("path"); // under the temporary folder
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("there"); // a folder stands there afterwards
        QTest::newRow("one level") << "one/" << 0 << true;
        QTest::newRow("without its '/'") << "one" << 0 << true;
        QTest::newRow("there already") << "old" << 0 << true;
        QTest::newRow("parent missing") << "missing/two/" << ENOENT << false;
    }
    void makePrivateFolder()
    {
        QFETCH(QString, path);
        QFETCH(int, error);
        QFETCH(bool, there);
        QTemporaryDir dir;
        const QString base = dir.path() + QLatin1Char('/');
        QVERIFY(QDir().mkpath(base + QStringLiteral("old")));
        QCOMPARE(MakePrivateFolder(base + path), error);
        QCOMPARE(QFileInfo(base + path).isDir(), there);
        if (there && !path.startsWith(QLatin1String("old")))
            QCOMPARE(ModeOf(base + path), 0700);
    }

    void folderWhoseNameCannotBeFlushedIsRemovedAgain()
    {
        // Kept, it could vanish in a power cut after an action in it was
        // reported done; removed, the next try makes and flushes it afresh.
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/new");
        SetFileCallHook([](const char* call) { return qstrcmp(call, "fsync") == 0 ? EIO : 0; });
        const int error = MakePrivateFolder(folder);
        SetFileCallHook(nullptr);
        QCOMPARE(error, EIO);
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(MakePrivateFolder(folder), 0);
        QVERIFY(QFileInfo(folder).isDir());
    }
};

FENDREL_TEST(PrivateFolderTest)
#include "private_folder_test.moc"
