// A recalculation killed part-way, in a real process: every account file holds
// one whole version, and the next start of the program brings Tot.dat in line
// with the headers and clears what the run left.

#include "core/data_file.h"
#include "core/global.h"
#include "core/layouts.h"
#include "core/recalculation.h"
#include "frame/edit.h"
#include "frame/startup.h"
#include "frame/totals_panel.h"

#include "recalc_fixture.h"
#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <csignal>
#include <memory>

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
};

FENDREL_TEST(RecalcKillTest)
#include "recalc_kill_test.moc"
