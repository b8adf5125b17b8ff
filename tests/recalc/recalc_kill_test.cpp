// A recalculation stopped part-way in a real process, by a kill or by an
// account file the user may not open (the lock message ends the program):
// the next start of the program leaves every account file and Tot.dat
// exactly as before the run or exactly as after it, all of them alike, and
// nothing hidden behind.

#include "app/edit.h"
#include "app/startup.h"
#include "app/totals_panel.h"
#include "core/actions/recalculation.h"
#include "core/actions/recovery.h"
#include "core/disk/data_file.h"
#include "core/journal/journal.h"
#include "core/values/global.h"
#include "core/values/layouts.h"

#include "app/unprivileged_process.h"
#include "recalc_fixture.h"
#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kClients = 300;

// One version of the office: every account file and Tot.dat.
using Files = QMap<QString, QByteArray>;

Files FilesOf(const Office& office)
{
    Files files;
    for (const QString& name : ListDataFiles(office.clients(), UnreadableFolder::ListsNothing))
        files.insert(name, office.ClientBytes(name));
    files.insert(QStringLiteral("Tot.dat"), FileBytes(office.data + QStringLiteral("Tot.dat")));
    return files;
}

// Every account file and Tot.dat under one version of the rates.
Files Version(const Office& office, int version)
{
    WriteBusyRates(office, version);
    RecalculateBills(DataFoldersIn(office.data),
                     ListDataFiles(office.clients(), UnreadableFolder::ListsNothing), QString(),
                     QDateTime::currentDateTime());
    return FilesOf(office);
}

// Whatever a run can leave: the journal, the run's hidden folder (the
// history is no leftover).
QStringList HiddenLeft(const Office& office)
{
    QStringList left;
    for (const QString& folder : {office.data, office.clients()}) {
        for (const QString& name :
             QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                    | QDir::NoDotAndDotDot)) {
            if (name.startsWith(QLatin1Char('.')) && name != QLatin1String(".history"))
                left << folder + name;
        }
    }
    return left;
}

// The next start, through the program's own start-up: the files and what
// the window shows.
void StartAndCheck(const Office& office, const Files& expected)
{
    SetUpIdentity();
    std::unique_ptr<Edit> edit(Main());
    QVERIFY(edit);
    QCOMPARE(FilesOf(office), expected);
    const Money total = DecodeMoney(expected.value(QStringLiteral("Tot.dat")));
    QCOMPARE(Global::TotalOutstanding, total);
    QCOMPARE(edit->TotalFrame->Total->text(), FormatMoney(total));
    QCOMPARE(HiddenLeft(office), QStringList());
}

} // namespace

class RecalcKillTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { CloseAllSlots(); }

    // Killed between two renames: one account file holds its new content,
    // the others their old; the next start puts the first one back.
    void killBetweenTwoRenames()
    {
        TempDataHome home;
        const Office office{home.DataPath()};
        MakeBusyOffice(office, kClients, 20);
        WriteFileBytes(office.data + QStringLiteral("Tot.dat"), MoneyBytes(0));
        const Files after = Version(office, 1);
        const Files before = Version(office, 0);
        QVERIFY(before != after);

        WriteBusyRates(office, 1);
        QProcess child;
        child.start(QStringLiteral(RECALC_CHILD), {office.data, QStringLiteral("rename:2")});
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(QFile::exists(office.data + QStringLiteral(".journal")));
        int replaced = 0;
        for (const QString& name : ListDataFiles(office.clients(), UnreadableFolder::ListsNothing)) {
            const QByteArray bytes = office.ClientBytes(name);
            QVERIFY2(bytes == before.value(name) || bytes == after.value(name), qPrintable(name));
            replaced += bytes != before.value(name) ? 1 : 0;
        }
        QCOMPARE(replaced, 1);

        StartAndCheck(office, before);
    }

    // Killed anywhere: all as before or all as after, and Tot.dat with them.
    void killedAnywhere()
    {
        TempDataHome home;
        const Office office{home.DataPath()};
        MakeBusyOffice(office, kClients, 20);
        WriteFileBytes(office.data + QStringLiteral("Tot.dat"), MoneyBytes(0));
        const Files versions[2] = {Version(office, 0), Version(office, 1)};
        QVERIFY(versions[0] != versions[1]);

        // Kill until one kill lands while a run stands (its folder is there).
        bool landed = false;
        for (int attempt = 0; attempt < 20 && !landed; ++attempt) {
            QProcess child;
            child.start(QStringLiteral(RECALC_CHILD), {office.data});
            QVERIFY(child.waitForStarted());
            QVERIFY(child.waitForReadyRead(20000));
            QTest::qSleep(QRandomGenerator::global()->bounded(5, 120));
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(10000));
            landed = QFileInfo::exists(office.clients() + kRecalculationFolder);
        }
        QVERIFY2(landed, "no kill landed inside a run");

        SetUpIdentity();
        std::unique_ptr<Edit> edit(Main());
        QVERIFY(edit);
        const Files now = FilesOf(office);
        QVERIFY2(now == versions[0] || now == versions[1], "the files are of two versions");
        QCOMPARE(Global::TotalOutstanding, DecodeMoney(now.value(QStringLiteral("Tot.dat"))));
        QCOMPARE(HiddenLeft(office), QStringList());
    }

    void refusedAccountEndsTheProgram()
    {
        if (::geteuid() != 0)
            QSKIP("a file the user may not open needs another owner: run as root");
        QTemporaryDir dir;
        const Office office{dir.path() + QStringLiteral("/data/")};
        QVERIFY(QDir().mkpath(office.clients()) && QDir().mkpath(office.staff()));
        MakeBusyOffice(office, 5, 10);
        WriteBusyRates(office, 1);
        WriteFileBytes(office.data + QStringLiteral("Tot.dat"), MoneyBytes(0));
        const Files before = FilesOf(office);
        // The unprivileged user owns everything but the third account file.
        const QByteArray root = QFile::encodeName(dir.path());
        ::chmod(root.constData(), 0755);
        for (const QString& path : {office.data, office.clients(), office.staff()}) {
            QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
            for (const QString& name : QDir(path).entryList(QDir::Files)) {
                if (name != QLatin1String("Client 0002.dat"))
                    QVERIFY(::chown(QFile::encodeName(path + name).constData(), 65534, 65534) == 0);
            }
        }

        // The build may lie where that user cannot reach it.
        ReachableCopy reachable;
        QVERIFY(reachable.AddFile(QStringLiteral(RECALC_CHILD)));
        QProcess child;
        StartUnprivileged(child, reachable.Path(QFileInfo(QStringLiteral(RECALC_CHILD)).fileName()),
                          {office.data, QStringLiteral("once")});
        QVERIFY(child.waitForFinished(20000));
        QVERIFY(child.exitCode() != 0);
        QVERIFY2(child.readAllStandardError().contains(
                     "Error - One of the program's data files cannot be opened !"),
                 "no lock message");
        QVERIFY(child.readAllStandardOutput().isEmpty());
        QCOMPARE(FilesOf(office), before);
        QVERIFY(QFileInfo::exists(office.clients() + kRecalculationFolder));

        // The next start clears what the run had prepared, and changes nothing.
        RecoverInterruptedChange(office.data);
        QCOMPARE(FilesOf(office), before);
        QCOMPARE(HiddenLeft(office), QStringList());
    }
};

FENDREL_TEST(RecalcKillTest)
#include "recalc_kill_test.moc"
