// The "Web Site" link of the main window: a click writes the hand-off file and
// starts the real launcher from the program folder, which passes the link on
// to the (recording) desktop opener.

#include "app/edit.h"
#include "app/link_panel.h"
#include "core/actions/hand_off.h"
#include "core/values/global.h"
#include "recording_opener.h"
#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QtTest>

namespace {

QString BuiltProgramFolder()
{
    return qEnvironmentVariable("FENDREL_PROGRAM_DIR") + QLatin1Char('/');
}

// A program folder of the test's own; with `withLauncher`, it holds a copy of
// the built launcher.
QString MakeProgramFolder(const QTemporaryDir& dir, const QString& name, bool withLauncher)
{
    const QString folder = dir.path() + QLatin1Char('/') + name + QLatin1Char('/');
    QDir().mkpath(folder);
    if (withLauncher)
        QFile::copy(BuiltProgramFolder() + QStringLiteral("zelk2"), folder + QStringLiteral("zelk2"));
    return folder;
}

void ClickWebLink(Edit& edit)
{
    QTest::mouseClick(edit.Picture3->WebLink, Qt::LeftButton);
}

} // namespace

class WebLinkTest : public QObject {
    Q_OBJECT
private slots:
    void webLinkLooksLikeALink()
    {
        Edit edit;
        LinkLabel* link = edit.Picture3->WebLink;
        QCOMPARE(link->objectName(), QString("WebLink"));
        QCOMPARE(link->parentWidget(), static_cast<QWidget*>(edit.Picture3));
        QCOMPARE(link->text(), QString("Web Site"));
        QCOMPARE(link->geometry(), TwipsRect(36, 1332, 1848, 264));
        QVERIFY(link->alignment() & Qt::AlignHCenter);
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(Qt::blue));

        const QCursor cursor = link->cursor();
        QCOMPARE(cursor.shape(), Qt::BitmapCursor);
        const QImage hand = cursor.pixmap().toImage();
        QCOMPARE(hand.size(), QSize(32, 32));
        // The hot spot is the tip of the finger: a drawn pixel in the top row.
        const QPoint tip = cursor.hotSpot();
        QCOMPARE(tip.y(), 0);
        QVERIFY(qAlpha(hand.pixel(tip)) != 0);
    }

    void shortPathIsThePathItself_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("blanks") << QString("/opt/Tarvo Software/program folder/zelk2");
        QTest::newRow("missing file") << QString("/no/such/folder/zelk2");
        QTest::newRow("empty") << QString();
    }
    void shortPathIsThePathItself()
    {
        QFETCH(QString, path);
        QCOMPARE(ShortPath(path), path);
    }

    void clickHandsLinkToLauncher_data()
    {
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<QByteArray>("olderFile");
        QTest::newRow("build's program folder") << QString() << QByteArray();
        // A launch that never happened left a longer file: none of it may remain.
        QTest::newRow("older, longer hand-off file")
            << QString() << QByteArray("https://tarvo.example/an/older/and/much/longer/address");
        QTest::newRow("program folder with blanks") << QString("Tarvo Software/program folder")
                                                    << QByteArray();
    }
    void clickHandsLinkToLauncher()
    {
        QFETCH(QString, programFolder);
        QFETCH(QByteArray, olderFile);
        TempDataHome home;
        RecordingOpener opener;
        QTemporaryDir programs;
        Global::AppPath = programFolder.isEmpty() ? BuiltProgramFolder()
                                                  : MakeProgramFolder(programs, programFolder, true);
        const QString handOff = home.DataPath() + QStringLiteral("zelk.dat");
        if (!olderFile.isEmpty())
            WriteFileBytes(handOff, olderFile);

        Edit edit;
        SeenMessage seen;
        AcceptNextMessage(&seen);
        ClickWebLink(edit);
        QCOMPARE(seen.count, 0);

        QVERIFY(opener.WaitForCall());
        QCOMPARE(opener.Calls(), QList<QStringList>{QStringList{WebSiteAddress}});
        QVERIFY(!QFileInfo::exists(handOff));
    }

    void missingLauncherKeepsFileAndNextClickRetries()
    {
        TempDataHome home;
        RecordingOpener opener;
        QTemporaryDir programs;
        const QString folder = MakeProgramFolder(programs, QStringLiteral("programs"), false);
        Global::AppPath = folder;
        const QString handOff = home.DataPath() + QStringLiteral("zelk.dat");
        Edit edit;

        SeenMessage seen;
        AcceptNextMessage(&seen);
        ClickWebLink(edit);
        QCOMPARE(seen.count, 0);
        QCOMPARE(FileBytes(handOff), WebSiteAddress.toLatin1());
        QVERIFY(opener.NoCallWithin());

        // Something else changed the file meanwhile; the next click rewrites it whole.
        WriteFileBytes(handOff, QByteArray("https://tarvo.example/something/longer/than/the/link"));
        QVERIFY(QFile::copy(BuiltProgramFolder() + QStringLiteral("zelk2"),
                            folder + QStringLiteral("zelk2")));
        ClickWebLink(edit);
        QCOMPARE(seen.count, 0);
        QVERIFY(opener.WaitForCall());
        QCOMPARE(opener.Calls(), QList<QStringList>{QStringList{WebSiteAddress}});
        QVERIFY(!QFileInfo::exists(handOff));
    }

    // Without its data folder the click stops with a message naming the hand-off
    // file, and nothing is started.
    void handOffFileThatCannotBeOpened()
    {
        TempDataHome home;
        RecordingOpener opener;
        Global::AppPath = BuiltProgramFolder();
        QVERIFY(QDir(home.DataPath()).removeRecursively());
        Edit edit;

        SeenMessage seen;
        AcceptNextMessage(&seen);
        ClickWebLink(edit);
        QCOMPARE(seen.count, 1);
        QCOMPARE(seen.title, QString(" Tarvo Quillet"));
        QCOMPARE(seen.icon, int(QMessageBox::Warning));
        QVERIFY2(seen.text.contains(home.DataPath() + QStringLiteral("zelk.dat")), qPrintable(seen.text));
        QVERIFY(opener.NoCallWithin());
    }

    // A character that Windows-1252 cannot hold would reach the launcher as a
    // different address, so such a link is not handed over.
    void linkOutsideTheCodePageIsNotHandedOver()
    {
        TempDataHome home;
        RecordingOpener opener;
        Global::AppPath = BuiltProgramFolder();
        OpenLink(QString::fromUtf8("https://tarvo.example/\u4E2D"));
        QVERIFY(!QFileInfo::exists(home.DataPath() + QStringLiteral("zelk.dat")));
        QVERIFY(opener.NoCallWithin());
    }
};

FENDREL_TEST(WebLinkTest)
#include "web_link_test.moc"
