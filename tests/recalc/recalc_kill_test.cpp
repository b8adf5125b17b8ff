// A recalculation stopped part-way in a real process, by a kill or by an
// account file the user may not open (the lock message ends the program):
// every account file holds one whole version, and the next start of the
// program brings Tot.dat in line with the headers and clears what the run left.

#include "core/data_file.h"
#include "core/global.h"
#include "core/layouts.h"
#include "core/recalculation.h"
#include "app/edit.h"
#include "app/startup.h"
#include "app/totals_panel.h"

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

// Every client file under one version of the rates.
QMap<QString, QByteArray> Version(const Office& office, int version)
{
    WriteBusyRates(office, version);
    const Recalculation result = RecalculateBills(
        {office.data, office.clients(), office.staff()}, ListDataFolder(office.clients()), QString());
    EndRecalculation(office.data);
    QMap<QString, QByteArray> files;
    for (const QString& name : ListDataFolder(office.clients()))
        files.insert(name, office.ClientBytes(name));
    return files;
}

} // namespace

class RecalcKillTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { CloseAllSlots(); }

    void killedRunIsMendedAtStart()
    {
        TempDataHome home;
        const Office office{home.DataPath()};
        MakeBusyOffice(office, kClients, 20);
        WriteFileBytes(office.data + QStringLiteral("Tot.dat"), RateBytes(0));
        const QMap<QString, QByteArray> versions[2] = {Version(office, 0), Version(office, 1)};
        QVERIFY(versions[0] != versions[1]);

        // Kill until one kill lands while a run stands (its marker is there).
        bool landed = false;
        for (int attempt = 0; attempt < 20 && !landed; ++attempt) {
            QProcess child;
            child.start(QStringLiteral(RECALC_CHILD), {office.data});
            QVERIFY(child.waitForStarted());
            QVERIFY(child.waitForReadyRead(20000));
            QTest::qSleep(QRandomGenerator::global()->bounded(5, 120));
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(10000));
            landed = QFile::exists(office.data + kRecalculationMarker);
        }
        QVERIFY2(landed, "no kill landed inside a run");

        for (const QString& name : versions[0].keys()) {
            const QByteArray bytes = office.ClientBytes(name);
            QVERIFY2(bytes == versions[0].value(name) || bytes == versions[1].value(name),
                     qPrintable(name));
        }

        // The next start, through the program's own start-up.
        SetUpIdentity();
        std::unique_ptr<Edit> edit(Main());
        QVERIFY(edit);
        const std::optional<Money> sum =
            SumOfHeaders(office.clients(), ListDataFolder(office.clients()));
        QVERIFY(sum);
        QCOMPARE(FileBytes(office.data + QStringLiteral("Tot.dat")), EncodeMoney(*sum));
        QCOMPARE(Global::TotalOutstanding, *sum);
        QCOMPARE(edit->TotalFrame->Total->text(), FormatMoney(*sum));
        QVERIFY(!QFile::exists(office.data + kRecalculationMarker));
        QCOMPARE(QDir(office.clients()).entryList(QDir::Files | QDir::Hidden).size(), kClients);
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
        WriteFileBytes(office.data + QStringLiteral("Tot.dat"), RateBytes(0));
        QMap<QString, QByteArray> before;
        for (const QString& name : ListDataFolder(office.clients()))
            before.insert(name, office.ClientBytes(name));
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

        QProcess child;
        child.start(QStringLiteral("setpriv"),
                    {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                     QStringLiteral("--clear-groups"), QStringLiteral(RECALC_CHILD), office.data,
                     QStringLiteral("once")});
        QVERIFY(child.waitForFinished(20000));
        QVERIFY(child.exitCode() != 0);
        QVERIFY2(child.readAllStandardError().contains(
                     "Error - One of the program's data files cannot be opened !"),
                 "no lock message");
        QVERIFY(child.readAllStandardOutput().isEmpty());
        for (const QString& name : before.keys())
            QCOMPARE(office.ClientBytes(name), before.value(name));
        QVERIFY(QFile::exists(office.data + kRecalculationMarker));

        QVERIFY(RepairInterruptedRecalculation(office.data, office.clients()));
        QCOMPARE(QDir(office.clients()).entryList(QDir::Files | QDir::Hidden).size(), 5);
        QCOMPARE(FileBytes(office.data + QStringLiteral("Tot.dat")), Account(5 * 10 * 100));
        QVERIFY(!QFile::exists(office.data + kRecalculationMarker));
    }
};

FENDREL_TEST(RecalcKillTest)
#include "recalc_kill_test.moc"
