// How long one posting takes on a real disk, through the program's own path
// (PostCharge: the journal, the record appended, the header and Tot.dat
// rewritten, the history line appended, every flush it makes), beside floors
// measured in the same run in the same folder:
//  - a minimal program with the same guarantee, plain POSIX calls: the
//    journal (old length and header of the account, old Tot.dat, old length
//    of the history file and the line to come) written and flushed and its
//    folder flushed, the record appended and the header rewritten and the
//    account flushed, Tot.dat rewritten and flushed, the history line
//    appended and flushed (the commit point: a journal found with its line
//    whole is finished, not undone), the journal removed;
//  - the same without the history line, which commits by removing the
//    journal and flushing its folder: what a posting cost before the
//    history, so that the line's own cost shows;
//  - SQLite, the posting's four statements (charge record, account, total,
//    history line) in one transaction on a connection kept open:
//    synchronous=EXTRA with the rollback journal, which flushes the journal's
//    removal as a posting flushes its commit record: the same guarantee;
//    beside it, for what they are, synchronous=FULL with the rollback
//    journal (a power cut may bring back the journal of a confirmed commit
//    and undo it) and WAL (one flush a commit; the data files are flushed
//    later, at a checkpoint);
//  - not the program's way, for comparison only: a posting with one flush,
//    the history line as a redo record and the data files flushed at a
//    checkpoint every 100 postings.
//
//   ./build/bench/posting_bench [postings [folder]]
//
// All take turns `postings` times (default 200); figures are medians.
// The folder (default: a new one under the system's temporary folder) must be
// on the disk to be measured: its file system is printed.

#include "bench_support.h"
#include "core/actions/posting.h"
#include "core/values/layouts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#ifdef FENDREL_BENCH_SQLITE
#include "sqlite_posting.h"
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace {

void Fail(const char* what)
{
    std::fprintf(stderr, "%s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

// A file's content and length, as the program flushes a data file; a
// folder's names go through FlushFolder's fsync.
void Flush(int fd, const char* what)
{
    if (::fdatasync(fd) != 0)
        Fail(what);
}

// The floor's posting: the same files and the same all-or-nothing steps,
// with the history line or without it.
class FloorPosting {
public:
    FloorPosting(const std::string& folder, const std::string& name, bool history)
        : folder_(folder), account_(folder + "Clients/" + name + ".dat"), total_(folder + "Tot.dat"),
          journal_(folder + ".floor-journal"),
          history_(history ? folder + ".floor-history-" + name + ".csv" : std::string())
    {
        std::string header(8, '\0');
        WriteNew(account_, header);
        if (history)
            WriteNew(history_, "time,action,client,staff,minutes,amount,charges,total\r\n");
    }

    double Post(const QByteArray& record, std::int64_t charge)
    {
        const auto start = Clock::now();
        const int account = ::open(account_.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        const int total = ::open(total_.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        struct stat info {};
        char journal[32];
        if (account < 0 || total < 0 || ::fstat(account, &info) != 0
            || ::pread(account, journal + 8, 8, 0) != 8 || ::pread(total, journal + 16, 8, 0) != 8)
            Fail("floor: open");
        const std::int64_t length = info.st_size;
        std::memcpy(journal, &length, 8);
        int history = -1;
        std::int64_t historyLength = 0;
        if (!history_.empty()) {
            history = ::open(history_.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
            if (history < 0 || ::fstat(history, &info) != 0)
                Fail("floor: history");
            historyLength = info.st_size;
        }
        std::memcpy(journal + 24, &historyLength, 8);
        std::int64_t bill = PlainMoneyAt(journal + 8) + charge;
        std::int64_t sum = PlainMoneyAt(journal + 16) + charge;
        // A line of the program's length, its fields formatted plainly.
        char line[128];
        const int size = history < 0 ? 0 : std::snprintf(
            line, sizeof line, "2026-12-17T10:45:12+01:00,post,Floor,Design,90,%lld.%02lld,%lld.%02lld,%lld.%02lld\r\n",
            static_cast<long long>(charge / 10000), static_cast<long long>(charge / 100 % 100),
            static_cast<long long>(bill / 10000), static_cast<long long>(bill / 100 % 100),
            static_cast<long long>(sum / 10000), static_cast<long long>(sum / 100 % 100));
        WriteNew(journal_, std::string(journal, history < 0 ? 24 : sizeof journal)
                               + std::string(line, size_t(size)));
        FlushFolder();

        if (::pwrite(account, record.constData(), size_t(record.size()), length) != record.size()
            || ::pwrite(account, &bill, 8, 0) != 8)
            Fail("floor: account");
        Flush(account, "floor: account");
        if (::pwrite(total, &sum, 8, 0) != 8)
            Fail("floor: Tot.dat");
        Flush(total, "floor: Tot.dat");
        ::close(account);
        ::close(total);
        if (history >= 0) {
            if (::pwrite(history, line, size_t(size), historyLength) != size)
                Fail("floor: history");
            Flush(history, "floor: history");
            ::close(history);
        }
        if (::unlink(journal_.c_str()) != 0)
            Fail("floor: journal");
        if (history < 0)
            FlushFolder();
        return MillisecondsSince(start);
    }

private:
    void WriteNew(const std::string& path, const std::string& bytes)
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
            Fail(path.c_str());
        Flush(fd, path.c_str());
        ::close(fd);
    }

    void FlushFolder()
    {
        const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0)
            Fail("floor: folder");
        ::close(fd);
    }

    std::string folder_, account_, total_, journal_, history_;
};

// A posting with one flush, as a write-ahead log makes it (not the program's
// way; measured for docs/benchmarks.md): the history line, carrying all a
// redo needs, appended and flushed as the only flush; the record, the header
// and Tot.dat written without one. Every kCheckpointEvery postings a
// checkpoint flushes the account and Tot.dat and appends a line that says
// the files hold everything before it, so that a start replays only the
// lines after the last one. The checkpoint's cost falls on the posting that
// makes it; the mean shows its share.
class RedoPosting {
public:
    static constexpr int kCheckpointEvery = 100;

    explicit RedoPosting(const std::string& folder)
        : account_(folder + "Clients/Redo.dat"), total_(folder + ".redo-Tot.dat"),
          history_(folder + ".redo-history.csv")
    {
        for (const std::string* path : {&account_, &total_})
            WriteZero(*path);
        const int fd = ::open(history_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 || ::fsync(fd) != 0)
            Fail("redo: history");
        ::close(fd);
    }

    double Post(const QByteArray& record, std::int64_t charge)
    {
        const auto start = Clock::now();
        const int account = ::open(account_.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        const int total = ::open(total_.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        const int history = ::open(history_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
        struct stat info {};
        char heads[16];
        if (account < 0 || total < 0 || history < 0 || ::fstat(account, &info) != 0
            || ::pread(account, heads, 8, 0) != 8 || ::pread(total, heads + 8, 8, 0) != 8)
            Fail("redo: open");
        const std::int64_t bill = PlainMoneyAt(heads) + charge;
        const std::int64_t sum = PlainMoneyAt(heads + 8) + charge;
        char line[160];
        const int size = std::snprintf(
            line, sizeof line,
            "2026-12-17T10:45:12+01:00,post,Redo,Design,90,%lld.%02lld,%lld.%02lld,%lld.%02lld,%lld\r\n",
            static_cast<long long>(charge / 10000), static_cast<long long>(charge / 100 % 100),
            static_cast<long long>(bill / 10000), static_cast<long long>(bill / 100 % 100),
            static_cast<long long>(sum / 10000), static_cast<long long>(sum / 100 % 100),
            static_cast<long long>(info.st_size));
        if (::write(history, line, size_t(size)) != size)
            Fail("redo: history");
        Flush(history, "redo: history");
        if (::pwrite(account, record.constData(), size_t(record.size()), info.st_size) != record.size()
            || ::pwrite(account, &bill, 8, 0) != 8 || ::pwrite(total, &sum, 8, 0) != 8)
            Fail("redo: files");
        if (++postings_ % kCheckpointEvery == 0) {
            Flush(account, "redo: account");
            Flush(total, "redo: Tot.dat");
            if (::write(history, "checkpoint\r\n", 12) != 12)
                Fail("redo: checkpoint");
            Flush(history, "redo: checkpoint");
        }
        ::close(account);
        ::close(total);
        ::close(history);
        return MillisecondsSince(start);
    }

private:
    static void WriteZero(const std::string& path)
    {
        const std::int64_t zero = 0;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, &zero, 8) != 8 || ::fsync(fd) != 0)
            Fail(path.c_str());
        ::close(fd);
    }

    std::string account_, total_, history_;
    int postings_ = 0;
};


const char* FileSystemName(const QString& folder)
{
    struct statfs info {};
    if (::statfs(QFile::encodeName(folder).constData(), &info) != 0)
        return "unknown";
    switch (info.f_type) {
    case 0xEF53: return "ext2/3/4";
    case 0x01021994: return "tmpfs (not a disk: flushes cost nothing)";
    case 0x9123683E: return "btrfs";
    case 0x58465342: return "xfs";
    case 0x794C7630: return "overlayfs";
    default: return "other";
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int postings = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    QTemporaryDir temporary(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/posting-XXXXXX")
                                     : QDir::tempPath() + QStringLiteral("/posting-XXXXXX"));
    if (!temporary.isValid())
        Fail("temporary folder");
    const QString data = temporary.path() + QLatin1Char('/');
    const DataFolders folders = DataFoldersIn(data);
    QDir().mkpath(folders.clients);
    QDir().mkpath(folders.staff);
    WriteFile(folders.TotalFile(), EncodeMoney(Money{}));
    WriteFile(folders.clients + QStringLiteral("Program.dat"), EncodeMoney(Money{}));
    WriteFile(folders.staff + QStringLiteral("Design.dat"), EncodeMoney(Money::FromWhole(90)));
    ::sync();

    const std::string folder = QFile::encodeName(data).toStdString();
    FloorPosting floor(folder, "Floor", true);
    FloorPosting bare(folder, "Bare", false);
    RedoPosting redo(folder);
#ifdef FENDREL_BENCH_SQLITE
    std::vector<std::unique_ptr<SqlitePosting>> databases;
    for (const SqliteKind& kind : kSqliteKinds)
        databases.push_back(
            std::make_unique<SqlitePosting>(folder + kind.file, kind.journalMode, kind.synchronous));
    std::vector<std::vector<double>> database(databases.size());
#endif
    const QByteArray record = *EncodeChargeRecord(
        {QStringLiteral("Design"), Money::FromWhole(90), Money::FromUnits(1350000)});

    PostingRequest request{folders, QStringLiteral("Program"), QStringLiteral("Design"),
                           Money::FromWhole(90), 90, Money{}, Money{}};
    std::vector<double> program, plain, without, oneFlush;
    for (int i = 0; i < postings; ++i) {
        auto start = Clock::now();
        const Posting posting = PostCharge(request, QDateTime::currentDateTime());
        program.push_back(MillisecondsSince(start));
        if (posting.refusal) {
            std::fprintf(stderr, "the posting was refused\n");
            return 1;
        }
        request.clientBill = posting.newBill;
        request.totalOutstanding = posting.newTotal;
        plain.push_back(floor.Post(record, 1350000));
        without.push_back(bare.Post(record, 1350000));
        oneFlush.push_back(redo.Post(record, 1350000));
#ifdef FENDREL_BENCH_SQLITE
        for (std::size_t kind = 0; kind < databases.size(); ++kind)
            database[kind].push_back(databases[kind]->Post(90, 1350000));
#endif
    }
    const double p = Median(program), f = Median(plain), w = Median(without);
    std::printf("one posting in %s on %s, medians of %d interleaved postings\n", qPrintable(data),
                FileSystemName(data), postings);
    std::printf("  PostCharge                        %7.3f ms\n", p);
    std::printf("  floor, same steps and guarantee   %7.3f ms   program %.2fx\n", f, p / f);
    std::printf("  floor without the history line    %7.3f ms   program %.2fx, floor with it %.2fx\n",
                w, p / w, f / w);
    double oneFlushMean = 0;
    for (const double figure : oneFlush)
        oneFlushMean += figure / double(oneFlush.size());
    std::printf("  one flush, the line as redo record  %7.3f ms   program %.2fx (mean with a "
                "checkpoint every %d: %.3f ms)\n",
                Median(oneFlush), p / Median(oneFlush), RedoPosting::kCheckpointEvery, oneFlushMean);
#ifdef FENDREL_BENCH_SQLITE
    for (std::size_t kind = 0; kind < databases.size(); ++kind) {
        const double s = Median(database[kind]);
        std::printf("  %-72s %7.3f ms   program %.2fx\n", kSqliteKinds[kind].label, s, p / s);
    }
#else
    std::printf("  SQLite: not built (no libsqlite3-dev)\n");
#endif
    return 0;
}
