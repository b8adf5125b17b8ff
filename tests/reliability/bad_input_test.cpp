// Files placed by hand that the program must refuse without making them
// worse: links in a data file's place, a partial record, a short rate file, a
// Tot.dat too long, a name that does not decode. Each action runs in a real
// process through the real window (reliability_probe). Names that could not
// come back are refused by the panels' own tests.

#include "data_folder.h"
#include "probe_run.h"

#include "core/disk/data_file.h"
#include "core/values/layouts.h"
#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

class BadInputTest : public QObject {
    Q_OBJECT
private slots:
    void refusedOrMended_data()
    {
        QTest::addColumn<QString>("file");    // within the data folder
        QTest::addColumn<QString>("placed");  // what stands there
        QTest::addColumn<QString>("action");  // a probe action, or "recover" for start-up
        QTest::addColumn<QString>("message"); // part of the one message; "" for none
        const QString link = QStringLiteral("\" is a link to another place");
        // clang-format off
        QTest::newRow("link, Add client")        << "Clients/Newco.dat" << "link"     << "addclient" << "Clients/Newco.dat" + link;
        QTest::newRow("dangling link, Add client") << "Clients/Newco.dat" << "dangling" << "addclient" << "Clients/Newco.dat" + link;
        QTest::newRow("link, Add rate")          << "Staff/Legal.dat"   << "link"     << "addrate"   << "Staff/Legal.dat" + link;
        QTest::newRow("link, Post to it")        << "Clients/Acme.dat"  << "link"     << "post"      << "Clients/Acme.dat" + link;
        QTest::newRow("link, Post with its rate") << "Staff/Design.dat" << "link"     << "post"      << "Staff/Design.dat" + link;
        QTest::newRow("link, Reset")             << "Clients/Acme.dat"  << "link"     << "reset"     << "Clients/Acme.dat" + link;
        QTest::newRow("link, Change")            << "Staff/Design.dat"  << "link"     << "change"    << "Staff/Design.dat" + link;
        QTest::newRow("Tot.dat link at start")   << "Tot.dat"           << "link"     << "recover"   << "Tot.dat" + link;
        QTest::newRow("Tot.dat dangling at start") << "Tot.dat"         << "dangling" << "recover"   << "Tot.dat" + link;
        QTest::newRow("Tot.dat link, Post")      << "Tot.dat"           << "link"     << "post"      << "Tot.dat" + link;
        QTest::newRow("partial record, Post")    << "Clients/Acme.dat"  << "partial"  << "post"      << "Clients/Acme.dat\" is damaged";
        QTest::newRow("short rate file, Post")   << "Staff/Design.dat"  << "short"    << "post"      << "Staff/Design.dat\" is damaged";
        QTest::newRow("empty rate file, Post")   << "Staff/Design.dat"  << "empty"    << "post"      << "Staff/Design.dat\" is damaged";
        QTest::newRow("long Tot.dat at start")   << "Tot.dat"           << "long"     << "recover"   << "";
        QTest::newRow("long Tot.dat, Post")      << "Tot.dat"           << "long"     << "post"      << "";
        // clang-format on
    }
    void refusedOrMended()
    {
        QFETCH(QString, file);
        QFETCH(QString, placed);
        QFETCH(QString, action);
        QFETCH(QString, message);
        QTemporaryDir home;
        QTemporaryDir elsewhere;
        const QString data = home.path() + "/Tarvo Software/Quillet/";
        WriteFixture(data);
        const QString path = data + file;
        const QString target = elsewhere.filePath("target");
        const QByteArray targetBytes = QByteArray::fromHex("B0710B0000000000") + "elsewhere";
        const QByteArray original = FileBytes(path);
        if (placed == "link" || placed == "dangling") {
            if (placed == "link")
                WriteFileBytes(target, targetBytes);
            QFile::remove(path);
            QVERIFY(QFile::link(target, path));
        } else if (placed == "partial") {
            WriteFileBytes(path, original + QByteArray(30, 'p'));
        } else if (placed == "short") {
            WriteFileBytes(path, original.left(3));
        } else if (placed == "empty") {
            WriteFileBytes(path, QByteArray());
        } else if (placed == "long") {
            WriteFileBytes(path, original + "more");
        }
        const Snapshot before = TakeSnapshot(data);

        const ProbeRun run = RunProbe(home.path(), action);
        QVERIFY(run.finished && !run.killed);
        if (message.isEmpty()) {
            QVERIFY2(run.messages.isEmpty(), qPrintable(run.messages.join(" / ")));
        } else {
            QCOMPARE(run.messages.size(), 1);
            QVERIFY2(run.messages.first().contains(message), qPrintable(run.messages.first()));
        }

        // Nothing outside the data folder was touched or made.
        if (placed == "link")
            QCOMPARE(FileBytes(target), targetBytes);
        if (placed == "dangling")
            QVERIFY(!QFileInfo::exists(target));
        if (placed == "link" || placed == "dangling")
            QVERIFY(QFileInfo(path).isSymLink());

        const Snapshot after = TakeSnapshot(data);
        if (placed != "long") {
            QVERIFY2(after == before, qPrintable(Difference(before, after)));
            return;
        }
        // A Tot.dat too long is rewritten as its one value.
        const qint64 expected = action == "post" ? 10750 + 11250 : 10750;
        QCOMPARE(FileBytes(path), EncodeMoney(Money::FromUnits(expected * 100)));
        QVERIFY2(BrokenRules(after).isEmpty(), qPrintable(BrokenRules(after).join("; ")));
    }

    // An account file of 4 GiB and more (sparse: no disk is used) is too
    // large to read whole: the action that would read it is refused before
    // any memory is set aside, with a message naming the file, and every
    // file stays as it was.
    void accountTooLargeToReadIsRefused_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("Recalculate") << "recalc" << "No bill was recalculated.";
        QTest::newRow("Reset") << "reset" << "Nothing was changed.";
        QTest::newRow("Delete") << "delete" << "Nothing was changed.";
    }
    void accountTooLargeToReadIsRefused()
    {
        QFETCH(QString, action);
        QFETCH(QString, outcome);
        QTemporaryDir home;
        const QString data = home.path() + "/Tarvo Software/Quillet/";
        WriteRecalculationFixture(data);
        const QString account = data + "Clients/Acme.dat";
        // A length that an int cuts to 74.
        const qint64 length = (qint64(1) << 32) + 74;
        QVERIFY(QFile(account).resize(length));
        const Snapshot before = TakeSnapshot(data, {"Clients/Acme.dat"});

        const ProbeRun run = RunProbe(home.path(), action);
        QVERIFY(run.finished && !run.killed);
        QCOMPARE(run.messages.size(), 1);
        QVERIFY2(run.messages.first().contains("Clients/Acme.dat\" cannot be read: File too large")
                     && run.messages.first().endsWith(outcome),
                 qPrintable(run.messages.first()));
        const Snapshot after = TakeSnapshot(data, {"Clients/Acme.dat"});
        QVERIFY2(after == before, qPrintable(Difference(before, after)));
    }

    // A name the file system holds as bytes that are not UTF-8 would decode
    // to another name, and opening that would reach another file: such a file
    // is not listed, and what the program does leaves it alone.
    void undecodableNameIsLeftAlone()
    {
        QTemporaryDir home;
        const QString data = home.path() + "/Tarvo Software/Quillet/";
        WriteFixture(data);
        const QByteArray name = QFile::encodeName(data + "Clients/") + "B\xe9" "d.dat";
        const QByteArray content = QByteArray::fromHex("20A1070000000000");
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, content.constData(), 8), ssize_t(8));
        ::close(fd);

        const QStringList listed = ListDataFiles(data + "Clients/", UnreadableFolder::ListsNothing);
        QCOMPARE(listed, (QStringList{"Acme.dat", "Beta.dat", "Gamma.dat"}));
        for (const QString action : {"addclient", "reset"}) {
            const ProbeRun run = RunProbe(home.path(), action);
            QVERIFY(run.finished && run.messages.isEmpty());
        }
        QCOMPARE(FileBytes(QFile::decodeName(name)), QByteArray()); // its decoded name is no file
        const int back = ::open(name.constData(), O_RDONLY);
        QVERIFY(back >= 0);
        char bytes[16] = {};
        QCOMPARE(::read(back, bytes, sizeof bytes), ssize_t(8));
        ::close(back);
        QCOMPARE(QByteArray(bytes, 8), content);
        QCOMPARE(ListDataFiles(data + "Clients/", UnreadableFolder::ListsNothing),
                 (QStringList{"Acme.dat", "Beta.dat", "Gamma.dat", "Newco.dat"}));
    }
};

FENDREL_TEST(BadInputTest)
#include "bad_input_test.moc"
