// The one read loop of the data-file layer (FileCalls::ReadFrom), as the
// slots, the whole-file reads and the reading view meet the disk: a read that
// comes back short or is interrupted is carried on from where it stopped, a
// failure gives its errno and nothing read, and a file longer than the limit
// is refused.

#include "core/disk/data_file.h"
#include "core/disk/file_calls.h"

#include "support/test_registry.h"

#include <QtTest>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Bytes that differ at every offset within a piece, so that a piece read at
// the wrong place shows.
QByteArray Content(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 at = 0; at < size; ++at)
        bytes[at] = static_cast<char>((at * 7 + at / 251) & 0xff);
    return bytes;
}

// Answers each "pread" with the next of `answers` (then 0), and counts them.
struct PreadPlan {
    QList<int> answers;
    int calls = 0;

    void Install()
    {
        SetFileCallHook([this](const char* call) {
            if (std::strcmp(call, "pread") != 0)
                return 0;
            return calls++ < answers.size() ? answers.at(calls - 1) : 0;
        });
    }
};

struct HookRemover {
    ~HookRemover() { SetFileCallHook({}); }
};

// A little over two of the loop's 64 KiB pieces.
constexpr qint64 kSize = 140000;

} // namespace

Q_DECLARE_METATYPE(FileCalls::ReadTo)

class ReadLoopTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;
    QString Path() const { return dir.path() + QStringLiteral("/file.dat"); }

private slots:
    void initTestCase()
    {
        QFile file(Path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(Content(kSize)), kSize);
    }

    void readFrom_data()
    {
        using To = FileCalls::ReadTo;
        QTest::addColumn<QList<int>>("answers"); // of the hook, one a pread
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<To>("to");
        QTest::addColumn<int>("error");
        QTest::addColumn<qint64>("from"); // what is read: Content(kSize).mid(from, length)
        QTest::addColumn<qint64>("length");

        const QList<int> none;
        const QList<int> shortReads{kShortRead, kShortRead, kShortRead};
        const QList<int> interrupted{EINTR, EINTR};
        QTest::newRow("whole") << none << qint64(0) << kSize << To::End << 0 << qint64(0) << kSize;
        QTest::newRow("whole, far below the limit")
            << none << qint64(0) << (qint64(1) << 30) << To::End << 0 << qint64(0) << kSize;
        QTest::newRow("whole, one byte over the limit")
            << none << qint64(0) << kSize - 1 << To::End << EFBIG << qint64(0) << qint64(0);
        QTest::newRow("the rest from an offset")
            << none << qint64(70000) << kSize << To::End << 0 << qint64(70000) << kSize - 70000;
        QTest::newRow("up to a count")
            << none << qint64(0) << qint64(8) << To::Count << 0 << qint64(0) << qint64(8);
        QTest::newRow("a count from an offset")
            << none << qint64(100) << qint64(66000) << To::Count << 0 << qint64(100) << qint64(66000);
        QTest::newRow("a count beyond the end")
            << none << qint64(0) << kSize * 2 << To::Count << 0 << qint64(0) << kSize;
        QTest::newRow("nothing asked") << none << qint64(0) << qint64(0) << To::Count << 0
                                       << qint64(0) << qint64(0);
        QTest::newRow("short reads, whole")
            << shortReads << qint64(0) << kSize << To::End << 0 << qint64(0) << kSize;
        QTest::newRow("short reads, a count")
            << shortReads << qint64(5) << qint64(8) << To::Count << 0 << qint64(5) << qint64(8);
        QTest::newRow("interrupted, whole")
            << interrupted << qint64(0) << kSize << To::End << 0 << qint64(0) << kSize;
        QTest::newRow("interrupted half way")
            << QList<int>{0, EINTR} << qint64(0) << kSize << To::End << 0 << qint64(0) << kSize;
        QTest::newRow("interrupted, a count")
            << interrupted << qint64(0) << qint64(8) << To::Count << 0 << qint64(0) << qint64(8);
        QTest::newRow("failing at once")
            << QList<int>{EIO} << qint64(0) << kSize << To::End << EIO << qint64(0) << qint64(0);
        QTest::newRow("failing half way")
            << QList<int>{0, EIO} << qint64(0) << kSize << To::End << EIO << qint64(0) << qint64(0);
        QTest::newRow("failing after a short read")
            << QList<int>{kShortRead, ENOMEM} << qint64(0) << qint64(8) << To::Count << ENOMEM
            << qint64(0) << qint64(0);
    }
    void readFrom()
    {
        QFETCH(QList<int>, answers);
        QFETCH(qint64, offset);
        QFETCH(qint64, count);
        QFETCH(FileCalls::ReadTo, to);
        QFETCH(int, error);
        QFETCH(qint64, from);
        QFETCH(qint64, length);
        const int fd = ::open(QFile::encodeName(Path()).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        PreadPlan plan{answers};
        QByteArray bytes("left from before");
        int got = 0;
        {
            HookRemover remover;
            plan.Install();
            got = FileCalls::ReadFrom(fd, offset, count, to, &bytes);
        }
        ::close(fd);
        QCOMPARE(got, error);
        QCOMPARE(bytes.size(), length);
        QVERIFY(bytes == Content(kSize).mid(from, length));
        // Every planned answer was met: a loop that gives up early does not pass.
        if (error == 0)
            QVERIFY(plan.calls >= answers.size());
    }

    // The slots and the whole-file read go through the same loop: a short or
    // interrupted read costs them nothing, a failure after a short read is
    // thrown naming the file.
    void readersUseTheLoop_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("error");
        for (const char* reader : {"slot", "whole file"}) {
            QTest::addRow("%s, short reads", reader)
                << reader << QList<int>{kShortRead, kShortRead, kShortRead} << 0;
            QTest::addRow("%s, interrupted", reader) << reader << QList<int>{EINTR, EINTR} << 0;
            QTest::addRow("%s, failing", reader) << reader << QList<int>{kShortRead, EIO} << EIO;
        }
    }
    void readersUseTheLoop()
    {
        QFETCH(QString, reader);
        QFETCH(QList<int>, answers);
        QFETCH(int, error);
        PreadPlan plan{answers};
        QByteArray bytes;
        try {
            HookRemover remover;
            plan.Install();
            if (reader == QStringLiteral("slot")) {
                OpenDataFile(Path());
                bytes = Slot(1).Read(kSize);
                CloseAllSlots();
            } else {
                bytes = ReadDataFile(Path()).value();
            }
            QCOMPARE(error, 0);
            QVERIFY(bytes == Content(kSize));
        } catch (const DataFileError& failure) {
            CloseAllSlots();
            QCOMPARE(failure.errorNumber(), error);
            QCOMPARE(failure.action(), DataFileError::Action::Read);
            QCOMPARE(failure.path(), Path());
        }
    }
};

FENDREL_TEST(ReadLoopTest)
#include "read_loop_test.moc"
