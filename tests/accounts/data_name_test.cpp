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

Q_DECLARE_METATYPE(DataNameProblem)

class DataNameTest : public QObject {
    Q_OBJECT
private slots:
    void checkDataName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<DataNameProblem>("problem");
        QTest::newRow("plain") << "Acme Ltd" << DataNameProblem::None;
        QTest::newRow("leading blank") << " Acme" << DataNameProblem::None;
        QTest::newRow("Windows-1252 letters") << QString::fromUtf8("Café Ünal €") << DataNameProblem::None;
        QTest::newRow("point inside") << "A.B" << DataNameProblem::None;
        QTest::newRow("empty") << "" << DataNameProblem::Empty;
        // A name must come back from its file name and from a charge record.
        QTest::newRow("trailing blank") << "Design " << DataNameProblem::TrailingBlankOrDot;
        QTest::newRow("blanks only") << "   " << DataNameProblem::TrailingBlankOrDot;
        QTest::newRow("trailing point") << "Acme Inc." << DataNameProblem::TrailingBlankOrDot;
        QTest::newRow("climbs up") << "../Tot" << DataNameProblem::Reserved;
        for (const QChar ch : QStringLiteral("\\/:*?\"<>|"))
            QTest::newRow(qPrintable(QStringLiteral("'%1' inside").arg(ch)))
                << QStringLiteral("a%1b").arg(ch) << DataNameProblem::Reserved;
        QTest::newRow("NUL") << QString("a") + QChar(0) + "b" << DataNameProblem::Control;
        QTest::newRow("line break") << "Acme\nLtd" << DataNameProblem::Control;
        QTest::newRow("carriage return") << "Acme\r" << DataNameProblem::Control;
        QTest::newRow("tab") << "Acme\tLtd" << DataNameProblem::Control;
        QTest::newRow("paste shortcut (22)") << QString("a") + QChar(22) << DataNameProblem::Control;
        QTest::newRow("DEL") << QString("a") + QChar(0x7F) << DataNameProblem::Control;
        QTest::newRow("C1 control") << QString("a") + QChar(0x85) << DataNameProblem::Control;
        QTest::newRow("hidden") << ".acme" << DataNameProblem::LeadingDot;
        QTest::newRow("point") << "." << DataNameProblem::LeadingDot;
        QTest::newRow("two points") << ".." << DataNameProblem::LeadingDot;
        QTest::newRow("CJK") << QString::fromUtf8("日本") << DataNameProblem::NotAnsi;
        QTest::newRow("emoji") << QString::fromUtf8("a\U0001F600") << DataNameProblem::NotAnsi;
        // 251 bytes + ".dat" is the longest a file name may be.
        QTest::newRow("longest") << QString(251, QLatin1Char('x')) << DataNameProblem::None;
        QTest::newRow("one byte over") << QString(252, QLatin1Char('x')) << DataNameProblem::TooLong;
        // Two bytes each in UTF-8 on disk: 126 of them do not fit.
        QTest::newRow("over in bytes, not in characters")
            << QString(126, QChar(0xE9)) << DataNameProblem::TooLong;
    }
    void checkDataName()
    {
        QFETCH(QString, name);
        QFETCH(DataNameProblem, problem);
        QCOMPARE(CheckDataName(name), problem);
        QCOMPARE(DataNameRefusal(problem).isEmpty(), problem == DataNameProblem::None);
    }

    void refusedNameKeys_data()
    {
        QTest::addColumn<QChar>("ch");
        QTest::addColumn<bool>("refused");
        for (const QChar ch : QStringLiteral("/\\<>?*:|"))
            QTest::newRow(qPrintable(QStringLiteral("'%1'").arg(ch))) << ch << true;
        QTest::newRow("letter") << QChar('a') << false;
        QTest::newRow("blank") << QChar(' ') << false;
        QTest::newRow("double quote") << QChar('"') << false;
        QTest::newRow("paste shortcut (22)") << QChar(22) << false;
        QTest::newRow("e acute") << QChar(0xE9) << false;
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

    void pickListNames_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("case ignored") << QStringList{"Banana.dat", "cherry.dat", "apple.dat"}
                                      << QStringList{"apple", "Banana", "cherry"};
        QTest::newRow("last four characters, whatever they are")
            << QStringList{"notes.txt", "README"} << QStringList{"notes", "RE"};
        QTest::newRow("too short to have a name") << QStringList{"ab", "abc", "abcd", "x.dat"}
                                                  << QStringList{"x"};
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

    void replaceWritesTheValue_data()
    {
        QTest::addColumn<QByteArray>("before"); // null: no file
        QTest::newRow("account with records")
            << EncodeMoney(Money::FromWhole(12)) + QByteArray(66, 'r');
        QTest::newRow("rate") << EncodeMoney(Money::FromWhole(75));
        QTest::newRow("missing") << QByteArray();
    }
    void replaceWritesTheValue()
    {
        QFETCH(QByteArray, before);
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
            QFAIL("no failure reported");
        } catch (const DataFileError& error) {
            QCOMPARE(error.path(), path);
        }
        QCOMPARE(FileBytes(path), old);
    }

    void failedRenameLeavesNothingBehind()
    {
        QTemporaryDir dir;
        // The target is a folder: the rename fails after the value was written.
        const QString path = dir.filePath(QStringLiteral("Acme.dat"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Acme.dat")));
        QVERIFY(QDir(path).mkdir(QStringLiteral("inside")));
        QVERIFY_THROWS_EXCEPTION(DataFileError, ReplaceDataFile(path, Money{}));
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{});
    }
};

FENDREL_TEST(DataNameTest)
#include "data_name_test.moc"
