// A real full disk: the data folder on a small tmpfs, filled to the last
// page or with one page left (room for the journal only). Each action, run in
// a real process through the real window, then start-up's recovery: the files
// are exactly as before with a message, or exactly as after without one. An
// action that needs no new space once its journal is written (Post, Change)
// goes through on the one page.

#include "data_folder.h"
#include "probe_run.h"

#include "core/layouts.h"
#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

constexpr qint64 kPage = 4096;

// A small tmpfs over a folder for as long as it lives.
class SmallDisk {
public:
    explicit SmallDisk(const QString& folder) : folder_(QFile::encodeName(folder))
    {
        mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, "size=256k") == 0;
        error_ = errno;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    QString Error() const { return QString::fromLocal8Bit(std::strerror(error_)); }

    // Fills the disk with a file beside the data folder, then gives back
    // `freePages` pages of it. False when the disk never became full.
    bool Fill(int freePages) const
    {
        const QByteArray path = folder_ + "/filler";
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        const QByteArray block(kPage, 'x');
        qint64 size = 0;
        ssize_t put = 0;
        while ((put = ::write(fd, block.constData(), static_cast<size_t>(block.size()))) > 0)
            size += put;
        const bool full = put < 0 && errno == ENOSPC;
        // Whole pages, so that cutting one page off frees one page.
        size -= size % kPage;
        const bool cut = ::ftruncate(fd, size - freePages * kPage) == 0;
        ::close(fd);
        return full && cut;
    }

private:
    QByteArray folder_;
    bool mounted_ = false;
    int error_ = 0;
};

} // namespace

class FullDiskTest : public QObject {
    Q_OBJECT
private slots:
    void allOrNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("freePages");
        QTest::addColumn<bool>("applied");
        for (const char* action : {"addclient", "post", "reset", "change"})
            QTest::newRow(qPrintable(QStringLiteral("%1, disk full").arg(action)))
                << action << 0 << false;
        // The journal takes the page; Add and Reset then need a new file.
        QTest::newRow("addclient, one page") << "addclient" << 1 << false;
        QTest::newRow("post, one page") << "post" << 1 << true;
        QTest::newRow("reset, one page") << "reset" << 1 << false;
        QTest::newRow("change, one page") << "change" << 1 << true;
    }
    void allOrNothing()
    {
        QFETCH(QString, action);
        QFETCH(int, freePages);
        QFETCH(bool, applied);
        QTemporaryDir home;
        const QString disk = home.path() + "/Tarvo Software";
        QVERIFY(QDir().mkpath(disk));
        SmallDisk small(disk);
        if (!small.Mounted())
            QSKIP(qPrintable("a tmpfs cannot be mounted here (" + small.Error()
                             + "); the fault sweep covers a failing disk"));
        const QString data = disk + "/Quillet/";

        // What the action does with room to spare, for comparison.
        WriteFixture(data);
        const Snapshot before = TakeSnapshot(data);
        QVERIFY(RunProbe(home.path(), action).messages.isEmpty());
        const Snapshot after = TakeSnapshot(data);
        QVERIFY(after != before);
        QDir(data).removeRecursively();

        WriteFixture(data);
        QVERIFY(small.Fill(freePages));
        const ProbeRun run = RunProbe(home.path(), action);
        QVERIFY(run.finished && !run.killed);
        QVERIFY(RunProbe(home.path(), "recover").exitCode == 0);
        const Snapshot now = TakeSnapshot(data);
        QVERIFY2(BrokenRules(now).isEmpty(), qPrintable(BrokenRules(now).join("; ")));
        QVERIFY2(now == (applied ? after : before),
                 qPrintable(Difference(now, applied ? after : before)));
        QCOMPARE(run.messages.size(), applied ? 0 : 1);
        if (!applied) {
            QVERIFY2(run.messages.first().contains("No space left on device"),
                     qPrintable(run.messages.first()));
            QVERIFY2(run.messages.first().endsWith("Nothing was changed."),
                     qPrintable(run.messages.first()));
            QCOMPARE(run.shown.value("Total"), QStringLiteral("107.50"));
        }
    }
};

FENDREL_TEST(FullDiskTest)
#include "full_disk_test.moc"
