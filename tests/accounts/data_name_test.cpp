// Names before they become file names, the pick lists' entries, and the
// replacement of an 8-byte data file in one step.

#include "accounts/pick_list.h"
#include "core/disk/data_file.h"
#include "core/values/data_name.h"
#include "core/values/layouts.h"

#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(RefusalKind)

class DataNameTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a name and the refusal expected when it is checked as a client's name and as
    // a rate's name; the two columns differ only in rows whose name ends in a blank.
    void checkDataName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<RefusalKind>("problem");       // as a client's name
        QTest::addColumn<RefusalKind>("problemAsRate"); // as a rate's name
        QTest::newRow("plain") << "Acme Ltd" << RefusalKind::None << RefusalKind::None;
        QTest::newRow("leading blank") << " Acme" << RefusalKind::None << RefusalKind::None;
        // Letters outside ASCII that Windows-1252 has, such as é, Ü and €, pass; the CJK and emoji
        // rows below expect NameNotAnsi instead.
        QTest::newRow("Windows-1252 letters") << QString::fromUtf8("Café Ünal €")
            << RefusalKind::None << RefusalKind::None;
        QTest::newRow("point inside") << "A.B" << RefusalKind::None << RefusalKind::None;
        QTest::newRow("empty") << "" << RefusalKind::EmptyName << RefusalKind::EmptyName;
        // Followed by ".dat", trailing blanks and points stay in a file name;
        // only a charge record drops trailing blanks, and it names a rate.
        QTest::newRow("trailing blank") << "Design " << RefusalKind::None
                                        << RefusalKind::NameEndsInBlank;
        // Three blanks are not empty, so this is not EmptyName; only the rate check refuses it,
        // for its trailing blank.
        QTest::newRow("blanks only") << "   " << RefusalKind::None << RefusalKind::NameEndsInBlank;
        QTest::newRow("trailing point") << "Acme Inc." << RefusalKind::None << RefusalKind::None;
        QTest::newRow("trailing points") << "Admin Dept.." << RefusalKind::None
                                         << RefusalKind::None;
        // The name also begins with a point, yet the expected refusal is NameHasReserved, so the
        // slash is reported ahead of the leading point.
        QTest::newRow("climbs up") << "../Tot"
            << RefusalKind::NameHasReserved << RefusalKind::NameHasReserved;
        // One row per reserved character, set between two letters so that neither the start nor
        // the end of the name is what gets refused.
        for (const QChar ch : QStringLiteral("\\/:*?\"<>|"))
            QTest::newRow(qPrintable(QStringLiteral("'%1' inside").arg(ch)))
                << QStringLiteral("a%1b").arg(ch)
                << RefusalKind::NameHasReserved << RefusalKind::NameHasReserved;
        // The NUL is appended as a QChar, since inside a string literal it would end the string
        // and leave just "a".
        QTest::newRow("NUL") << QString("a") + QChar(0) + "b"
            << RefusalKind::NameHasControl << RefusalKind::NameHasControl;
        QTest::newRow("line break") << "Acme\nLtd"
            << RefusalKind::NameHasControl << RefusalKind::NameHasControl;
        QTest::newRow("carriage return") << "Acme\r"
            << RefusalKind::NameHasControl << RefusalKind::NameHasControl;
        QTest::newRow("tab") << "Acme\tLtd"
            << RefusalKind::NameHasControl << RefusalKind::NameHasControl;
        // Character 22 lies in the C0 range, like NUL, tab and the line breaks above; DEL (0x7F)
        // and 0x85 from the C1 range are refused the same way.
        QTest::newRow("paste shortcut (22)") << QString("a") + QChar(22)
            << RefusalKind::NameHasControl << RefusalKind::NameHasControl;
        QTest::newRow("DEL") << QString("a") + QChar(0x7F)
            << RefusalKind::NameHasControl << RefusalKind::NameHasControl;
        QTest::newRow("C1 control") << QString("a") + QChar(0x85)
            << RefusalKind::NameHasControl << RefusalKind::NameHasControl;
        QTest::newRow("hidden") << ".acme"
            << RefusalKind::NameBeginsWithPoint << RefusalKind::NameBeginsWithPoint;
        // "." and ".." get the same refusal as a hidden name, not one of their own.
        QTest::newRow("point") << "."
            << RefusalKind::NameBeginsWithPoint << RefusalKind::NameBeginsWithPoint;
        QTest::newRow("two points") << ".."
            << RefusalKind::NameBeginsWithPoint << RefusalKind::NameBeginsWithPoint;
        QTest::newRow("CJK") << QString::fromUtf8("日本")
            << RefusalKind::NameNotAnsi << RefusalKind::NameNotAnsi;
        // The emoji lies outside the 16-bit range and takes a surrogate pair in a QString.
        QTest::newRow("emoji") << QString::fromUtf8("a\U0001F600")
            << RefusalKind::NameNotAnsi << RefusalKind::NameNotAnsi;
        // 251 bytes + ".dat" is the longest a file name may be.
        QTest::newRow("longest") << QString(251, QLatin1Char('x'))
            << RefusalKind::None << RefusalKind::None;
        // 252 bytes plus the four of ".dat" make 256, one past the longest file name.
        QTest::newRow("one byte over") << QString(252, QLatin1Char('x'))
            << RefusalKind::NameTooLong << RefusalKind::NameTooLong;
        // Two bytes each in UTF-8 on disk: 126 of them do not fit.
        QTest::newRow("over in bytes, not in characters")
            << QString(126, QChar(0xE9)) << RefusalKind::NameTooLong << RefusalKind::NameTooLong;
    }
    // Every row is checked under both kinds, and sentence() must be empty exactly when the kind is
    // None, so each refusal carries wording and an accepted name carries none.
    void checkDataName()
    {
        QFETCH(QString, name);
        QFETCH(RefusalKind, problem);
        QFETCH(RefusalKind, problemAsRate);
        // The braced list deduces a std::initializer_list of pairs, and the structured binding
        // splits each into the entry kind and its expected refusal.
        for (const auto& [kind, expected] :
             {std::pair{EntryKind::Client, problem}, std::pair{EntryKind::Rate, problemAsRate}}) {
            QCOMPARE(CheckDataName(name, kind).kind(), expected);
            QCOMPARE(CheckDataName(name, kind).sentence().isEmpty(),
                     expected == RefusalKind::None);
        }
    }

    // Rows give one typed character and whether IsRefusedNameKey refuses it; the set differs from
    // CheckDataName's, as the double quote and character 22 show.
    void refusedNameKeys_data()
    {
        QTest::addColumn<QChar>("ch");
        QTest::addColumn<bool>("refused");
        // The loop string holds eight reserved characters; the double quote, refused inside names,
        // is left out here and tested below as accepted.
        for (const QChar ch : QStringLiteral("/\\<>?*:|"))
            QTest::newRow(qPrintable(QStringLiteral("'%1'").arg(ch))) << ch << true;
        QTest::newRow("letter") << QChar('a') << false;
        QTest::newRow("blank") << QChar(' ') << false;
        QTest::newRow("double quote") << QChar('"') << false;
        QTest::newRow("paste shortcut (22)") << QChar(22) << false;
        QTest::newRow("e acute") << QChar(0xE9) << false;
        // The euro (0x20AC) passes while Greek alpha (0x03B1), a lower code point, is refused, so
        // the filter is no bound on the code point.
        QTest::newRow("euro") << QChar(0x20AC) << false;
        QTest::newRow("CJK") << QChar(0x65E5) << true;
        QTest::newRow("Greek alpha") << QChar(0x03B1) << true;
    }
    void refusedNameKeys()
    {
        QFETCH(QChar, ch);
        QFETCH(bool, refused);
        QCOMPARE(IsRefusedNameKey(ch), refused);
    }

    // Rows map the file names of a folder to the names a pick list shows, in order.
    void pickListNames_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("case ignored") << QStringList{"Banana.dat", "cherry.dat", "apple.dat"}
                                      << QStringList{"apple", "Banana", "cherry"};
        // The last four characters are cut whatever they are: "notes.txt" gives "notes", "README"
        // gives "RE".
        QTest::newRow("last four characters, whatever they are")
            << QStringList{"notes.txt", "README"} << QStringList{"notes", "RE"};
        // Names of four characters or fewer give nothing: "abcd" would leave an empty name and is
        // dropped, while "x.dat" keeps "x".
        QTest::newRow("too short to have a name") << QStringList{"ab", "abc", "abcd", "x.dat"}
                                                  << QStringList{"x"};
        // Names equal but for case come out as ACME, Acme, acme, the order of a case-sensitive
        // comparison: 'C' (0x43) before 'c' (0x63), 'A' (0x41) before 'a' (0x61).
        QTest::newRow("equal but for case, in a fixed order")
            << QStringList{"acme.dat", "Acme.dat", "ACME.dat"}
            << QStringList{"ACME", "Acme", "acme"};
        QTest::newRow("empty folder") << QStringList{} << QStringList{};
    }
    void pickListNames()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, names);
        QCOMPARE(PickListNames(files), names);
    }

    // The 66 bytes after the value in the first row are gone afterwards, since the file is
    // compared with the encoded value alone.
    void replaceWritesTheValue_data()
    {
        QTest::addColumn<QByteArray>("before"); // null: no file
        QTest::newRow("account with records")
            << EncodeMoney(Money::FromWhole(12)) + QByteArray(66, 'r');
        QTest::newRow("rate") << EncodeMoney(Money::FromWhole(75));
        // A default QByteArray is null, unlike an empty one, and the null value is what tells the
        // test to write no file beforehand.
        QTest::newRow("missing") << QByteArray();
    }
    void replaceWritesTheValue()
    {
        QFETCH(QByteArray, before);
        // The temporary folder and everything in it are removed when dir goes out of scope.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Acme.dat"));
        if (!before.isNull())
            WriteFileBytes(path, before);
        ReplaceDataFile(path, Money::FromUnits(125000));
        QCOMPARE(FileBytes(path), EncodeMoney(Money::FromUnits(125000)));
        // Nothing is left beside it, hidden or not.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QStringLiteral("Acme.dat")});
    }

    // The test depends on ReplaceDataFile staging the new content as ".replacing.tmp" beside the
    // target; a folder in that place makes the write fail before the target is touched.
    void failedReplaceLeavesTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Acme.dat"));
        const QByteArray old = EncodeMoney(Money::FromWhole(12)) + QByteArray(66, 'r');
        WriteFileBytes(path, old);
        // The new content cannot be written: its place is taken by a folder.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral(".replacing.tmp")));
        try {
            ReplaceDataFile(path, Money{});
            // Reached only if ReplaceDataFile returns without throwing.
            QFAIL("no failure reported");
        } catch (const DataFileError& error) {
            // The error names the target file, not the staging file.
            QCOMPARE(error.path(), path);
        }
        // The old file keeps all its bytes, the 66 after the value included.
        QCOMPARE(FileBytes(path), old);
    }

    // Here the staging write succeeds and the rename over the target fails, because the target is
    // a folder with something inside it.
    void failedRenameLeavesNothingBehind()
    {
        QTemporaryDir dir;
        // The target is a folder: the rename fails after the value was written.
        const QString path = dir.filePath(QStringLiteral("Acme.dat"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Acme.dat")));
        QVERIFY(QDir(path).mkdir(QStringLiteral("inside")));
        QVERIFY_THROWS_EXCEPTION(DataFileError, ReplaceDataFile(path, Money{}));
        QVERIFY(QFileInfo(path).isDir());
        // Only files are listed, so the folder Acme.dat is not counted, and an empty list means
        // the staging file was removed after the failed rename.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{});
    }
};

FENDREL_TEST(DataNameTest)
#include "data_name_test.moc"
