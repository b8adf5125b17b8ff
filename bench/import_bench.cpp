// How long `fendrel-cli import` of 10,000 entries to 200 clients takes as a
// whole process, beside a floor that makes the same durable steps in plain
// calls, as a process of its own (this program started with --floor):
// the CSV read and split, each rate and each account's header read, a
// journal holding each account's old length and header, the old Tot.dat,
// the history's old length and the lines to come, written and flushed and
// its folder flushed; each account opened, its records appended, its header
// written and the file flushed once; Tot.dat written and flushed; the
// history's lines appended and flushed (the commit point); the journal
// removed.
//
//   ./build/bench/import_bench [entries [folder]]
//
// Each run works on a fresh copy of the same data folder, made before its
// clock starts. Program and floor take turns five times; figures are
// medians. The folder (default: under the system's temporary folder) must
// be on the disk to be measured.

#include "bench_process.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kClients = 200;

void Fail(const char* what)
{
    std::fprintf(stderr, "%s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

void Sync(int fd, const char* what)
{
    if (::fsync(fd) != 0)
        Fail(what);
}

std::string ReadWhole(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Fail(path.c_str());
    std::string bytes;
    char buffer[1 << 16];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, size_t(got));
    ::close(fd);
    return bytes;
}

std::int64_t HeadOf(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    char head[8] = {};
    if (fd < 0 || ::pread(fd, head, 8, 0) != 8)
        Fail(path.c_str());
    ::close(fd);
    return PlainMoneyAt(head);
}

struct Account {
    std::int64_t bill = 0;
    std::int64_t length = 0;
    std::string records;
};

// The floor: `folder` ends in '/'; the entries are "date,time,client,staff,minutes".
int Floor(const std::string& folder, const std::string& csv)
{
    const std::string text = ReadWhole(csv);
    std::map<std::string, std::int64_t> rates;
    std::map<std::string, Account> accounts;
    std::string journal, lines;
    std::int64_t total = HeadOf(folder + "Tot.dat");
    const std::int64_t oldTotal = total;
    size_t at = text.find('\n') + 1; // past the header
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        std::string fields[5];
        size_t from = at;
        for (int i = 0; i < 5; ++i) {
            const size_t comma = i < 4 ? text.find(',', from) : end - 1; // CR LF
            fields[i] = text.substr(from, comma - from);
            from = comma + 1;
        }
        at = end + 1;
        auto rate = rates.find(fields[3]);
        if (rate == rates.end())
            rate = rates.emplace(fields[3], HeadOf(folder + "Staff/" + fields[3] + ".dat")).first;
        auto account = accounts.find(fields[2]);
        if (account == accounts.end()) {
            const std::string path = folder + "Clients/" + fields[2] + ".dat";
            struct stat info {};
            if (::stat(path.c_str(), &info) != 0)
                Fail(path.c_str());
            account = accounts.emplace(fields[2], Account{HeadOf(path), info.st_size, {}}).first;
        }
        const std::int64_t minutes = std::atoll(fields[4].c_str());
        const std::int64_t charge = rate->second * minutes / 60 / 100 * 100;
        account->second.bill += charge;
        total += charge;
        char record[66] = {};
        std::memset(record, ' ', 50);
        std::memcpy(record, fields[3].data(), fields[3].size());
        const std::int64_t minuteUnits = minutes * 10000;
        std::memcpy(record + 50, &minuteUnits, 8);
        std::memcpy(record + 58, &charge, 8);
        account->second.records.append(record, 66);
        char money[3][kPlainMoneyChars];
        PlainMoneyChars(charge, money[0]);
        PlainMoneyChars(account->second.bill, money[1]);
        PlainMoneyChars(total, money[2]);
        char line[256];
        lines.append(line, size_t(std::snprintf(line, sizeof line,
                                                "2026-12-17T10:45:12+01:00,post,%s,%s,%lld,%s,%s,%s,%sT%s:00+01:00\r\n",
                                                fields[2].c_str(), fields[3].c_str(),
                                                static_cast<long long>(minutes), money[0], money[1],
                                                money[2], fields[0].c_str(), fields[1].c_str())));
    }
    for (const auto& [name, account] : accounts) {
        journal += "Clients/" + name + ".dat";
        journal.append(reinterpret_cast<const char*>(&account.length), 8);
        journal.append(reinterpret_cast<const char*>(&account.bill), 8);
    }
    journal.append(reinterpret_cast<const char*>(&oldTotal), 8);
    const std::string history = folder + ".history/2026-12.csv";
    struct stat info {};
    if (::stat(history.c_str(), &info) != 0)
        Fail("history");
    journal.append(reinterpret_cast<const char*>(&info.st_size), 8);
    journal += lines;

    const std::string journalPath = folder + ".floor-journal";
    int fd = ::open(journalPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, journal.data(), journal.size()) != ssize_t(journal.size()))
        Fail("journal");
    Sync(fd, "journal");
    ::close(fd);
    fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Sync(fd, "folder");
    ::close(fd);

    for (const auto& [name, account] : accounts) {
        fd = ::open((folder + "Clients/" + name + ".dat").c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0
            || ::pwrite(fd, account.records.data(), account.records.size(), account.length)
                   != ssize_t(account.records.size())
            || ::pwrite(fd, &account.bill, 8, 0) != 8)
            Fail("account");
        Sync(fd, "account");
        ::close(fd);
    }
    fd = ::open((folder + "Tot.dat").c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 || ::pwrite(fd, &total, 8, 0) != 8)
        Fail("Tot.dat");
    Sync(fd, "Tot.dat");
    ::close(fd);
    fd = ::open(history.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 || ::write(fd, lines.data(), lines.size()) != ssize_t(lines.size()))
        Fail("history");
    Sync(fd, "history");
    ::close(fd);
    if (::unlink(journalPath.c_str()) != 0)
        Fail("journal");
    std::printf("posted %zu bytes of history\n", lines.size());
    return 0;
}

// A data folder of kClients empty accounts, two rates, Tot.dat 0 and the
// month's history begun.
void MakeFolder(const QString& folder)
{
    QDir().mkpath(folder + QStringLiteral("Clients"));
    QDir().mkpath(folder + QStringLiteral("Staff"));
    QDir().mkpath(folder + QStringLiteral(".history"));
    const QByteArray zero(8, '\0');
    for (int client = 0; client < kClients; ++client)
        WriteFile(folder + QStringLiteral("Clients/Client %1.dat").arg(client), zero);
    QByteArray rate(8, '\0');
    std::int64_t units = 750000;
    std::memcpy(rate.data(), &units, 8);
    WriteFile(folder + QStringLiteral("Staff/Design.dat"), rate);
    units = 600000;
    std::memcpy(rate.data(), &units, 8);
    WriteFile(folder + QStringLiteral("Staff/Admin.dat"), rate);
    WriteFile(folder + QStringLiteral("Tot.dat"), zero);
    WriteFile(folder + QStringLiteral(".history/2026-12.csv"),
              "time,action,client,staff,minutes,amount,charges,total\r\n");
}

QByteArray Entries(int count)
{
    QByteArray csv = "date,time,client,staff,minutes\r\n";
    for (int i = 0; i < count; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "2026-12-%02d,%02d:%02d,Client %d,%s,%d\r\n", 1 + i % 28,
                      8 + i % 10, i % 60, i * 37 % kClients, i % 3 ? "Design" : "Admin", 5 + i % 120);
        csv += line;
    }
    return csv;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--floor") == 0)
        return Floor(argv[2], argv[3]);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir own;
    const QString root = argc > 2 ? QString::fromLocal8Bit(argv[2]) : own.path();
    const QString csv = root + QStringLiteral("/entries.csv");
    WriteFile(csv, Entries(entries));
    const QString model = root + QStringLiteral("/model/");
    MakeFolder(model);

    std::vector<double> program, floor;
    for (int run = 0; run < 6; ++run) {
        for (const bool isFloor : {run % 2 == 0, run % 2 != 0}) {
            const QString folder = root + QStringLiteral("/run%1-%2/").arg(run).arg(isFloor);
            MakeFolder(folder);
            ::sync();
            const std::vector<std::string> argvOf =
                isFloor ? std::vector<std::string>{argv[0], "--floor", folder.toStdString(), csv.toStdString()}
                        : std::vector<std::string>{FENDREL_CLI, "--data", folder.toStdString(), "import",
                                                   csv.toStdString()};
            const Clock::time_point start = Clock::now();
            const Ended ended = Reap(Spawn(argvOf, OwnEnvironment()), start);
            if (ended.status != 0) {
                std::fprintf(stderr, "%s ended with %d\n", isFloor ? "the floor" : "fendrel-cli", ended.status);
                return 1;
            }
            if (run > 0) // the first round warms the caches
                (isFloor ? floor : program).push_back(ended.milliseconds);
            QDir(folder).removeRecursively();
        }
    }
    const double p = Median(program), f = Median(floor);
    std::printf("import of %d entries to %d clients, whole process, median of %zu:\n", entries, kClients,
                program.size());
    std::printf("  fendrel-cli import  %8.1f ms\n  floor               %8.1f ms\n  ratio               %8.2fx\n",
                p, f, p / f);
    return 0;
}
