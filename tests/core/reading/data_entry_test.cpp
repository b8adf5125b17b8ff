// What stands at a name, told alike by every look at it: a path looked at
// (LookAtDataFile), a folder's listing (FileCalls::ReadFolder) and the
// reading view (CommittedView's Look and Names), over each kind of entry a
// data folder may hold.

#include "core/disk/data_file.h"
#include "core/disk/file_calls.h"
#include "core/reading/committed_view.h"

#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = DataEntry::Kind;

// An 8-byte header and one 66-byte record, 74 bytes in all. The head look in the test reads just
// the 8-byte header.
const QByteArray kAccount = QByteArray(8, '\x01') + QByteArray(66, ' ');

// Clears the injected failure however the test leaves, including on a failed QCOMPARE, so later
// tests see plain calls.
struct HookRemover {
    ~HookRemover() { SetFileCallHook({}); }
};

// Plants `what` as `name` in `folder` (ending in '/').
bool Plant(const QString& folder, const QString& name, const QString& what)
{
    // Returns false when the entry cannot be made, and also for a word it does not know. "nothing"
    // makes nothing and succeeds.
    const QString path = folder + name;
    const QByteArray raw = QFile::encodeName(path);
    if (what == QStringLiteral("file") || what == QStringLiteral("empty")) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly)
            && file.write(what == QStringLiteral("file") ? kAccount : QByteArray()) >= 0;
    }
    if (what == QStringLiteral("folder"))
        return QDir().mkdir(path);
    // The link is relative to the folder, so Target.dat must exist first for the link to lead to a
    // file.
    if (what == QStringLiteral("link"))
        return Plant(folder, QStringLiteral("Target.dat"), QStringLiteral("file"))
            && ::symlink("Target.dat", raw.constData()) == 0;
    if (what == QStringLiteral("dangling"))
        return ::symlink("Nowhere.dat", raw.constData()) == 0;
    if (what == QStringLiteral("fifo"))
        return ::mkfifo(raw.constData(), 0644) == 0;
    return what == QStringLiteral("nothing");
}

// lstat does not follow a link. A failed call gives 0, the value expected for anything but a file.
quint64 InodeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

// Needed for Kind to be used as a test column.
Q_DECLARE_METATYPE(DataEntry::Kind)

class DataEntryTest : public QObject {
    Q_OBJECT
private slots:
    void eachLookTellsTheSame_data()
    {
        QTest::addColumn<QString>("plant");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QByteArray>("bytes"); // of a file, read whole
        QTest::addColumn<int>("failure");      // injected into every look at it
        QTest::newRow("regular file") << "file" << Kind::File << kAccount << 0;
        QTest::newRow("empty file") << "empty" << Kind::File << QByteArray() << 0;
        QTest::newRow("folder") << "folder" << Kind::Folder << QByteArray() << 0;
        QTest::newRow("link to a file") << "link" << Kind::Link << QByteArray() << 0;
        QTest::newRow("dangling link") << "dangling" << Kind::Link << QByteArray() << 0;
        QTest::newRow("FIFO") << "fifo" << Kind::Other << QByteArray() << 0;
        QTest::newRow("nothing") << "nothing" << Kind::Missing << QByteArray() << 0;
        // A regular file is planted, but every look at it throws, so no bytes are expected.
        QTest::newRow("unreadable") << "file" << Kind::File << QByteArray() << EIO;
    }
    void eachLookTellsTheSame()
    {
        QFETCH(QString, plant);
        QFETCH(Kind, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(int, failure);
        QTemporaryDir data;
        const QString dataFolder = data.path() + QLatin1Char('/');
        const QString folder = dataFolder + QStringLiteral("Clients/");
        QVERIFY(QDir().mkdir(folder));
        const QString name = QStringLiteral("Entry.dat");
        const QString path = folder + name;
        QVERIFY(Plant(folder, name, plant));
        const CommittedView view(dataFolder);

        // The listing, made without a fault: the name is there unless nothing is.
        std::vector<DataEntry> listed;
        // The listings are made before the hook is set, so they see the entry even in the failing
        // row.
        QCOMPARE(FileCalls::ReadFolder(QFile::encodeName(folder), &listed), 0);
        const auto found = std::find_if(listed.begin(), listed.end(), [&](const DataEntry& entry) {
            return entry.name == QFile::encodeName(name);
        });
        QCOMPARE(found != listed.end(), kind != Kind::Missing);
        if (found != listed.end())
            QCOMPARE(found->kind, kind);
        std::vector<DataEntry> names = view.Names(QStringLiteral("Clients/"));
        const auto named = std::find_if(names.begin(), names.end(), [&](const DataEntry& entry) {
            return entry.name == QFile::encodeName(name);
        });
        QCOMPARE(named != names.end(), kind != Kind::Missing);
        if (named != names.end())
            QCOMPARE(named->kind, kind);

        HookRemover remover;
        // Only open and lstat fail, with the row's errno. In rows whose failure is 0 every call
        // goes through.
        SetFileCallHook([failure](const char* call) {
            return std::strcmp(call, "open") == 0 || std::strcmp(call, "lstat") == 0 ? failure : 0;
        });
        if (failure != 0) {
            // Nothing is made up for what cannot be looked at: the failure is
            // thrown, naming the path, with its errno.
            try {
                // LookAtDataFile reports the failure as a Read, while the view's Look reports it
                // as an Open.
                LookAtDataFile(path);
                QFAIL("an unreadable entry was looked at");
            } catch (const DataFileError& error) {
                QCOMPARE(error.action(), DataFileError::Action::Read);
                QCOMPARE(error.errorNumber(), failure);
                QCOMPARE(error.path(), path);
            }
            try {
                view.Look(QStringLiteral("Clients/") + name, kWholeFile);
                QFAIL("an unreadable entry was read");
            } catch (const DataFileError& error) {
                QCOMPARE(error.action(), DataFileError::Action::Open);
                QCOMPARE(error.errorNumber(), failure);
                QCOMPARE(error.path(), path);
            }
            return;
        }
        // Only a file is expected to have an identity. A link, folder or FIFO has 0, as has
        // nothing at all.
        const quint64 identity = kind == Kind::File ? InodeOf(path) : 0;
        const DataEntry looked = LookAtDataFile(path);
        QCOMPARE(looked.kind, kind);
        QCOMPARE(looked.length, qint64(bytes.size()));
        QCOMPARE(looked.identity, identity);
        const DataEntry read = view.Look(QStringLiteral("Clients/") + name, kWholeFile);
        QCOMPARE(read.kind, kind);
        QCOMPARE(read.length, qint64(bytes.size()));
        QCOMPARE(read.identity, identity);
        QCOMPARE(read.bytes, bytes);
        // A file's first bytes alone, as many as there are.
        const DataEntry head = view.Look(QStringLiteral("Clients/") + name, 8);
        QCOMPARE(head.kind, kind);
        QCOMPARE(head.bytes, bytes.left(8));
    }
};

FENDREL_TEST(DataEntryTest)
#include "data_entry_test.moc"
