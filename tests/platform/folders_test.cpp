// The per-user data folder, the user name and the program folder (the making of
// the data folder's levels: tests/core/disk/private_folder_test.cpp).

#include "platform/folders.h"

#include "support/env_override.h"
#include "support/test_registry.h"

#include <QtTest>
#include <QTemporaryDir>

// Each data row sets XDG_DATA_HOME and HOME through EnvOverride objects, then checks what
// SpecialFolderPath or UndecodableDataHomeVariable makes of them; the user and program folders are
// checked against the running test itself.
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
        // A relative XDG_DATA_HOME is passed over just as an unset one is, so the folder falls
        // back to HOME followed by .local/share.
        QTest::newRow("relative data home ignored") << "rel/data" << "@/me" << 26
                                                    << "@/me/.local/share";
        QTest::newRow("unset data home") << "-" << "@/me" << 26 << "@/me/.local/share";
        // With no data home and a relative HOME there is no folder to give, and the "<bad>" text
        // is expected back; place leaves it unchanged because it holds no "@".
        QTest::newRow("no usable folder") << "-" << "relative" << 26 << "<bad>";
        // In these rows only folder number 26 names the data folder: 5 gives "<bad>" even with a
        // usable data home.
        QTest::newRow("other folder number") << "@/data" << "@/me" << 5 << "<bad>";
    }
    void specialFolder()
    {
        QFETCH(QString, dataHome);
        QFETCH(QString, home);
        QFETCH(int, folder);
        QFETCH(QString, expected);
        QTemporaryDir root;
        // Every '@' becomes the temporary root, so "@/data/" turns into "<root>/data/"; expected
        // values pass through it too, so both sides of the comparison name the same real folder.
        const auto place = [&](QString text) { return text.replace(u'@', root.path()); };
        const QByteArray dataHomeBytes = QFile::encodeName(place(dataHome));
        const QByteArray homeBytes = QFile::encodeName(place(home));
        // The byte arrays are declared before the overrides, so they outlive the objects that hold
        // their addresses; "-" passes nullptr, which leaves the variable unset.
        EnvOverride a("XDG_DATA_HOME", dataHome == QLatin1String("-") ? nullptr : &dataHomeBytes);
        EnvOverride b("HOME", &homeBytes);
        QCOMPARE(SpecialFolderPath(folder), place(expected));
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
        // A high byte that does not begin a valid UTF-8 sequence, or one cut off at the end, makes
        // XDG_DATA_HOME the variable that is named.
        QTest::newRow("Latin-1 data home") << QByteArray("/d/caf\xe9") << QByteArray("/h") << "XDG_DATA_HOME";
        QTest::newRow("cut UTF-8 data home") << QByteArray("/d/\xc3") << QByteArray("/h") << "XDG_DATA_HOME";
        // When the data home is usable, HOME is never read, so its bad byte names nothing.
        QTest::newRow("Latin-1 home under a whole data home")
            << QByteArray("/d") << QByteArray("/h\xe9") << "";
        QTest::newRow("Latin-1 home, data home unset") << QByteArray("-") << QByteArray("/h\xe9") << "HOME";
        // A relative data home gives no folder, so its own bad byte is ignored and HOME, the
        // variable actually used, is named.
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
        // The message is checked only when a variable is named, and it must contain that name.
        if (!named.isEmpty())
            QVERIFY(UndecodableDataHomeMessage(named).contains(named));
    }

    void userAndProgramFolder()
    {
        QVERIFY(!LogonUserName().isEmpty());
        const QString folder = ProgramFolder();
        // The trailing '/' lets a file name be appended directly, as in the next check, which
        // looks for this test binary inside the folder.
        QVERIFY(folder.endsWith(QLatin1Char('/')));
        QVERIFY(QFileInfo::exists(folder + QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
    }
};

FENDREL_TEST(FoldersTest)
#include "folders_test.moc"
