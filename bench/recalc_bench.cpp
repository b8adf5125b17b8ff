// How long recalculating every bill takes (without the one-second pause of the
// button), beside the floor measured in the same run: a minimal program with
// the same guarantee, written with plain POSIX calls. It reads every rate
// file and account file, reprices every record, writes each changed account
// whole into a hidden file beside a second (hard) name for the old one, puts
// them all on disk with one syncfs, writes and flushes a journal (the old
// Tot.dat and the files it replaces) and flushes its folder, renames the new
// files over the old ones, writes and flushes Tot.dat, flushes the clients
// folder, appends and flushes a history line for each replaced account (the
// commit record, which the journal holds too), removes the journal, and
// removes the old files. Program and floor take turns, each finding every rate changed
// since the run before, so that every account file gets new content, and
// each pair's ratio is kept as well.
//
//   ./build/bench/recalc_bench [runs]                 the standard offices
//   ./build/bench/recalc_bench clients records rates [runs]
//
// Standard offices: 100, 1,000 and 10,000 clients x 10 records (with how the
// time grows), and 1,000 clients x 100 records; 50 rates. Figures are
// medians of `runs` (default 5).

#include "bench_support.h"
#include "core/actions/recalculation.h"
#include "core/disk/data_file.h"
#include "core/values/layouts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

QString RateName(int number)
{
    return QStringLiteral("Staff %1").arg(number, 2, 10, QLatin1Char('0'));
}

// Odd and even rounds price every record differently.
void WriteRates(const QString& staff, int rates, int round)
{
    for (int r = 0; r < rates; ++r)
        WriteFile(staff + RateName(r) + QStringLiteral(".dat"),
                  EncodeMoney(Money::FromWhole(40 + r + (round % 2) * 7)));
}

void MakeOffice(const QString& clients, const QString& staff, int clientCount, int records, int rates)
{
    for (int c = 0; c < clientCount; ++c) {
        QByteArray content = EncodeMoney(Money{});
        for (int k = 0; k < records; ++k) {
            const int minutes = 15 + (c * 7 + k * 13) % 600;
            content += *EncodeChargeRecord(
                {RateName((c + k) % rates), Money::FromWhole(minutes), Money::FromWhole(1)});
        }
        WriteFile(clients + QStringLiteral("Client %1.dat").arg(c, 5, 10, QLatin1Char('0')), content);
    }
    WriteRates(staff, rates, 1);
}

// The work of one press of Recalculate after the pause: the listing and the
// run, which writes Tot.dat and commits.
double TimeRecalculation(const QString& data)
{
    const auto start = Clock::now();
    const DataFolders folders = DataFoldersIn(data);
    try {
        (void)RecalculateBills(folders, ListDataFiles(folders.clients, UnreadableFolder::Throws),
                               QString(), QDateTime::currentDateTime());
    } catch (const DataFileError& error) {
        std::fprintf(stderr, "recalculation failed: %s\n", qPrintable(error.UserMessage()));
        std::exit(1);
    }
    return MillisecondsSince(start);
}

// ---- The floor, on its own ----

void Fail(const std::string& what)
{
    std::fprintf(stderr, "floor: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        Fail(folder);
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.' && entry->d_type == DT_REG)
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) < 0; });
    return names;
}

std::string ReadAll(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        Fail(path);
    std::string bytes;
    char buffer[65536];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<size_t>(got));
    ::close(fd);
    return bytes;
}

void WriteAll(const std::string& path, const std::string& bytes, int flags, bool flush)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | flags, 0666);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())
        || (flush && ::fdatasync(fd) != 0))
        Fail(path);
    ::close(fd);
}

void FlushFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0)
        Fail(folder);
    ::close(fd);
}

// rate x minutes / 60 to the nearest 1/10000, halves away from zero, cut to cents.
std::int64_t Charge(std::int64_t rate, std::int64_t minuteUnits)
{
    const __int128 scaled = static_cast<__int128>(rate) * minuteUnits / 10000;
    const __int128 quotient = (scaled + 30) / 60;
    return static_cast<std::int64_t>(quotient / 100 * 100);
}

double TimeFloor(const QString& dataFolder)
{
    const auto start = Clock::now();
    const std::string data = QFile::encodeName(dataFolder).toStdString();
    const std::string clients = data + "Clients/";
    const std::string staff = data + "Staff/";
    const std::string hidden = clients + ".floor/";

    std::unordered_map<std::string, std::int64_t> rates;
    for (const std::string& name : Names(staff)) {
        const std::string bytes = ReadAll(staff + name);
        rates[name.substr(0, name.size() - 4)] = bytes.size() >= 8 ? PlainMoneyAt(bytes.data()) : 0;
    }
    if (::mkdir(hidden.c_str(), 0700) != 0)
        Fail(hidden);

    std::string journal = ReadAll(data + "Tot.dat");
    std::vector<std::string> replaced;
    struct Change {
        std::string client;
        std::int64_t by, sum;
    };
    std::vector<Change> changes;
    std::int64_t total = 0;
    for (const std::string& name : Names(clients)) {
        const std::string path = clients + name;
        const std::string old = ReadAll(path);
        std::string next = old;
        std::int64_t sum = 0;
        for (std::size_t at = 8; at + 66 <= next.size(); at += 66) {
            std::size_t end = 50;
            while (end > 0 && next[at + end - 1] == ' ')
                --end;
            const auto rate = rates.find(next.substr(at, end));
            std::int64_t charge = PlainMoneyAt(next.data() + at + 58);
            if (rate != rates.end())
                charge = Charge(rate->second, PlainMoneyAt(next.data() + at + 50));
            std::memcpy(next.data() + at + 58, &charge, 8);
            sum += charge;
        }
        if (next.size() >= 8)
            std::memcpy(next.data(), &sum, 8);
        total += sum;
        if (next == old)
            continue;
        const std::string number = std::to_string(replaced.size());
        if (::link(path.c_str(), (hidden + number + ".old").c_str()) != 0)
            Fail(path);
        WriteAll(hidden + number + ".new", next, O_CREAT | O_EXCL, false);
        replaced.push_back(name);
        journal += name + '\n';
        changes.push_back({name.substr(0, name.size() - 4),
                           sum - (old.size() >= 8 ? PlainMoneyAt(old.data()) : 0), sum});
    }
    // The history's lines, plainly formatted, held by the journal as well.
    std::string lines;
    const std::string totalText = PlainMoneyText(total).toStdString();
    for (const Change& change : changes)
        lines += "2026-12-17T10:45:12+01:00,recalculate," + change.client + ",,,"
               + PlainMoneyText(change.by).toStdString() + ','
               + PlainMoneyText(change.sum).toStdString() + ',' + totalText + "\r\n";
    journal += lines;
    const int folder = ::open(hidden.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || ::syncfs(folder) != 0)
        Fail(hidden);
    ::close(folder);

    const std::string journalPath = data + ".floor-journal";
    WriteAll(journalPath, journal, O_CREAT | O_EXCL, true);
    FlushFolder(data);
    for (std::size_t i = 0; i < replaced.size(); ++i) {
        if (::rename((hidden + std::to_string(i) + ".new").c_str(), (clients + replaced[i]).c_str()) != 0)
            Fail(replaced[i]);
    }
    WriteAll(data + "Tot.dat", std::string(reinterpret_cast<const char*>(&total), 8), O_TRUNC, true);
    FlushFolder(clients);
    if (!lines.empty())
        WriteAll(data + ".floor-history.csv", lines, O_CREAT | O_APPEND, true);
    if (::unlink(journalPath.c_str()) != 0)
        Fail(journalPath);
    if (lines.empty())
        FlushFolder(data);
    for (std::size_t i = 0; i < replaced.size(); ++i)
        ::unlink((hidden + std::to_string(i) + ".old").c_str());
    ::rmdir(hidden.c_str());
    return MillisecondsSince(start);
}

SizedFigure Run(int clientCount, int records, int rates, int runs)
{
    QTemporaryDir dir;
    const QString data = dir.path() + QLatin1Char('/');
    const QString clients = data + QStringLiteral("Clients/");
    const QString staff = data + QStringLiteral("Staff/");
    QDir().mkpath(clients);
    QDir().mkpath(staff);
    MakeOffice(clients, staff, clientCount, records, rates);
    WriteFile(data + QStringLiteral("Tot.dat"), EncodeMoney(Money{}));
    WriteFile(data + QStringLiteral(".floor-history.csv"), QByteArray());
    ::sync();

    // Pairs in alternating order; the flushes wait on whatever else the disk
    // is doing, which drifts over a run, so each pair's ratio is printed too.
    std::vector<double> figures;
    std::vector<double> floors;
    std::vector<double> ratios;
    for (int round = 0; round < runs; ++round) {
        WriteRates(staff, rates, 0);
        if (round % 2 == 0) {
            figures.push_back(TimeRecalculation(data));
            WriteRates(staff, rates, 1);
            floors.push_back(TimeFloor(data));
        } else {
            floors.push_back(TimeFloor(data));
            WriteRates(staff, rates, 1);
            figures.push_back(TimeRecalculation(data));
        }
        ratios.push_back(figures.back() / floors.back());
    }
    const SizedFigure row{clientCount, Median(figures), Median(floors)};
    std::printf("%6d clients x %3d records, %2d rates: recalculation %8.1f ms, floor %8.1f ms, "
                "%.2fx (median of pairs %.2fx)\n",
                clientCount, records, rates, row.program, row.floor, row.program / row.floor,
                Median(ratios));
    return row;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4) {
        Run(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]),
            argc > 4 ? std::max(1, std::atoi(argv[4])) : 5);
        return 0;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("medians of %d interleaved runs\n", runs);
    std::vector<SizedFigure> rows;
    for (const int clients : {100, 1000, 10000})
        rows.push_back(Run(clients, 10, 50, runs));
    PrintGrowth("clients x 10", rows);
    Run(1000, 100, 50, runs);
    return 0;
}
