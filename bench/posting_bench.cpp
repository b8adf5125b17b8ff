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
//  - SQLite: one transaction inserting one row, synchronous=FULL, rollback
//    journal (journal_mode=DELETE), on a connection kept open.
//
//   ./build/bench/posting_bench [postings [folder]]
//
// The three take turns `postings` times (default 200); figures are medians.
// The folder (default: a new one under the system's temporary folder) must be
// on the disk to be measured: its file system is printed.

#include "bench_support.h"
#include "core/actions/posting.h"
#include "core/values/layouts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#ifdef FENDREL_BENCH_SQLITE
#include <sqlite3.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

void Fail(const char* what)
{
    std::fprintf(stderr, "%s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

void Flush(int fd, const char* what)
{
    if (::fsync(fd) != 0)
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
        if (fd < 0)
            Fail("floor: folder");
        Flush(fd, "floor: folder");
        ::close(fd);
    }

    std::string folder_, account_, total_, journal_, history_;
};

#ifdef FENDREL_BENCH_SQLITE
class SqlitePosting {
public:
    explicit SqlitePosting(const std::string& path)
    {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK)
            Die("open");
        Exec("PRAGMA journal_mode=DELETE");
        Exec("PRAGMA synchronous=FULL");
        Exec("CREATE TABLE charges(name TEXT, minutes INTEGER, amount INTEGER)");
        if (sqlite3_prepare_v2(db_, "INSERT INTO charges VALUES(?, ?, ?)", -1, &insert_, nullptr)
            != SQLITE_OK)
            Die("prepare");
    }
    ~SqlitePosting()
    {
        sqlite3_finalize(insert_);
        sqlite3_close(db_);
    }

    double Post(std::int64_t minutes, std::int64_t charge)
    {
        const auto start = Clock::now();
        Exec("BEGIN");
        sqlite3_bind_text(insert_, 1, "Design", -1, SQLITE_STATIC);
        sqlite3_bind_int64(insert_, 2, minutes);
        sqlite3_bind_int64(insert_, 3, charge);
        if (sqlite3_step(insert_) != SQLITE_DONE)
            Die("insert");
        sqlite3_reset(insert_);
        Exec("COMMIT");
        return MillisecondsSince(start);
    }

private:
    void Exec(const char* sql)
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            Die(sql);
    }
    [[noreturn]] void Die(const char* what)
    {
        std::fprintf(stderr, "sqlite: %s: %s\n", what, sqlite3_errmsg(db_));
        std::exit(1);
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
};
#endif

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
#ifdef FENDREL_BENCH_SQLITE
    SqlitePosting sqlite(folder + "floor.sqlite");
#endif
    const QByteArray record = *EncodeChargeRecord(
        {QStringLiteral("Design"), Money::FromWhole(90), Money::FromUnits(1350000)});

    PostingRequest request{folders, QStringLiteral("Program"), QStringLiteral("Design"),
                           Money::FromWhole(90), 90, Money{}, Money{}};
    std::vector<double> program, plain, without, database;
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
#ifdef FENDREL_BENCH_SQLITE
        database.push_back(sqlite.Post(90, 1350000));
#endif
    }
    const double p = Median(program), f = Median(plain), w = Median(without),
                 s = Median(database);
    std::printf("one posting in %s on %s, medians of %d interleaved postings\n", qPrintable(data),
                FileSystemName(data), postings);
    std::printf("  PostCharge                        %7.3f ms\n", p);
    std::printf("  floor, same steps and guarantee   %7.3f ms   program %.2fx\n", f, p / f);
    std::printf("  floor without the history line    %7.3f ms   program %.2fx, floor with it %.2fx\n",
                w, p / w, f / w);
    if (database.empty())
        std::printf("  SQLite: not built (no libsqlite3-dev)\n");
    else
        std::printf("  SQLite, one row, FULL, DELETE     %7.3f ms   program %.2fx\n", s, p / s);
    return 0;
}
