// How long `fendrel-cli clients --format csv` takes over a clients folder of
// 0 (an empty data set), 1,000, 10,000 and 100,000 clients, and
// `fendrel-cli history --format csv` over a year of the dated history (a
// month's file each, 10 and then 100 postings a day): whole processes,
// from exec to their end, as a user runs them, with each one's peak memory.
// The floor is the process cli_floor (bench/cli_floor.cpp): the same text
// from plain calls and no library but the C and C++ ones. Over the empty data
// set a second floor joins them, qt_core_floor (bench/qt_core_floor.cpp): a
// process that links Qt Core and does nothing, which is what loading Qt
// costs by itself. Program and floors take turns; figures are medians, and
// the texts of program and floor must agree.
//
//   ./build/bench/cli_bench [clients ...]     (default: 0 1000 10000 100000)

#include "bench_process.h"
#include "bench_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

void MakeOffice(const QString& folder, int clients)
{
    for (const char* sub : {"Clients", "Staff"})
        ::mkdir(QFile::encodeName(folder + sub).constData(), 0755);
    std::int64_t total = 0;
    for (int i = 0; i < clients; ++i) {
        const std::int64_t units = (i % 977) * 1000000;
        total += units;
        QByteArray header(8, '\0');
        for (int b = 0; b < 8; ++b)
            header[b] = static_cast<char>((units >> (8 * b)) & 0xff);
        WriteFile(folder + QStringLiteral("Clients/Client %1.dat").arg(i * 7919 % clients), header);
    }
    QByteArray bytes(8, '\0');
    for (int b = 0; b < 8; ++b)
        bytes[b] = static_cast<char>((total >> (8 * b)) & 0xff);
    WriteFile(folder + QStringLiteral("Tot.dat"), bytes);
}

// A year of `perDay` postings a day, spread over the working day, to 200
// clients, in the history's form.
void MakeHistory(const QString& folder, int perDay)
{
    const QString history = folder + QStringLiteral(".history/");
    ::mkdir(QFile::encodeName(history).constData(), 0755);
    const int daysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const char header[] = "time,action,client,staff,minutes,amount,charges,total\r\n";
    std::int64_t total = 0;
    std::vector<std::int64_t> charges(200, 0);
    int posting = 0;
    for (int month = 1; month <= 12; ++month) {
        QByteArray bytes(header);
        for (int day = 1; day <= daysIn[month - 1]; ++day) {
            for (int i = 0; i < perDay; ++i, ++posting) {
                const int client = posting * 37 % 200;
                const int minutes = 5 + posting % 120;
                const std::int64_t cents = minutes * 125;
                charges[static_cast<size_t>(client)] += cents;
                total += cents;
                const int second = 8 * 3600 + i * (10 * 3600 / perDay);
                char line[160];
                std::snprintf(line, sizeof line,
                              "2025-%02d-%02dT%02d:%02d:%02d+01:00,post,Client %d,%s,%d,%lld.%02lld,"
                              "%lld.%02lld,%lld.%02lld\r\n",
                              month, day, second / 3600, second / 60 % 60, second % 60, client,
                              posting % 3 ? "Design" : "Admin", minutes,
                              static_cast<long long>(cents / 100), static_cast<long long>(cents % 100),
                              static_cast<long long>(charges[static_cast<size_t>(client)] / 100),
                              static_cast<long long>(charges[static_cast<size_t>(client)] % 100),
                              static_cast<long long>(total / 100), static_cast<long long>(total % 100));
                bytes += line;
            }
        }
        WriteFile(history + QStringLiteral("2025-%1.csv").arg(month, 2, 10, QLatin1Char('0')), bytes);
    }
}

// One whole run of `argv`, its standard output into `output`.
Ended RunWhole(const std::vector<std::string>& argv, const std::string& output)
{
    const Clock::time_point start = Clock::now();
    return Reap(Spawn(argv, OwnEnvironment(), output.c_str()), start);
}

struct WholeFigures {
    SizedFigure time;
    SizedFigure memory;
    double qtCoreTime = 0; // the second floor's median time; 0 where it did not run
    double qtCoreMemory = 0;
};

// Program and floor in turn (A B, then B A; with the Qt Core floor C, A B C
// then C B A), `runs` rounds after one that warms the folder's cache;
// medians of time and peak memory. The texts of program and floor must agree.
WholeFigures TakeWholeTurns(long size, int runs, const std::string& command,
                            const std::string& folder, const std::string& scratch, bool qtCore)
{
    const std::vector<std::string> program = {FENDREL_CLI, "--data", folder, command, "--format",
                                              "csv"};
    const std::vector<std::string> floor = {CLI_FLOOR, command, folder};
    const std::string programOut = scratch + "/program.out";
    const std::string floorOut = scratch + "/floor.out";
    RunWhole(program, programOut);
    RunWhole(floor, floorOut);
    const QByteArray programText = PlainRead(QString::fromStdString(programOut));
    const QByteArray floorText = PlainRead(QString::fromStdString(floorOut));
    if (programText != floorText || programText.isEmpty())
        std::printf("  (the texts differ at %ld: %lld against %lld bytes)\n", size,
                    static_cast<long long>(programText.size()),
                    static_cast<long long>(floorText.size()));
    struct Turn {
        const std::vector<std::string>* argv;
        const std::string* output;
        std::vector<double> times;
        std::vector<double> memory;
    };
    const std::vector<std::string> qtCoreFloor = {QT_CORE_FLOOR};
    std::vector<Turn> turns = {{&program, &programOut, {}, {}}, {&floor, &floorOut, {}, {}}};
    if (qtCore)
        turns.push_back({&qtCoreFloor, &floorOut, {}, {}});
    for (int run = 0; run < runs; ++run) {
        for (size_t i = 0; i < turns.size(); ++i) {
            Turn& turn = turns[run % 2 == 0 ? i : turns.size() - 1 - i];
            const Ended ended = RunWhole(*turn.argv, *turn.output);
            turn.times.push_back(ended.milliseconds);
            turn.memory.push_back(ended.peakMegabytes);
        }
    }
    WholeFigures figures{{size, Median(turns[0].times), Median(turns[1].times)},
                         {size, Median(turns[0].memory), Median(turns[1].memory)}};
    if (qtCore) {
        figures.qtCoreTime = Median(turns[2].times);
        figures.qtCoreMemory = Median(turns[2].memory);
    }
    return figures;
}

// A row per size: time and peak memory of program and floor, each with its
// ratio; then how the times grow (sizes above 0).
void PrintWhole(const char* title, const char* sizeLabel, const std::vector<WholeFigures>& rows)
{
    std::printf("%s\n%10s %11s %9s %7s %11s %9s %7s\n", title, sizeLabel, "program ms", "floor ms",
                "ratio", "program MB", "floor MB", "ratio");
    for (const WholeFigures& row : rows)
        std::printf("%10ld %11.1f %9.1f %6.2fx %11.1f %9.1f %6.2fx\n", row.time.size,
                    row.time.program, row.time.floor, row.time.program / row.time.floor,
                    row.memory.program, row.memory.floor, row.memory.program / row.memory.floor);
    for (const WholeFigures& row : rows)
        if (row.qtCoreTime > 0)
            std::printf("%10ld %11s %9.1f %6.2fx %11s %9.1f %6.2fx  (floor: Qt Core linked, "
                        "nothing done)\n",
                        row.time.size, "", row.qtCoreTime, row.time.program / row.qtCoreTime, "",
                        row.qtCoreMemory, row.memory.program / row.qtCoreMemory);
    const auto first = std::find_if(rows.begin(), rows.end(),
                                    [](const WholeFigures& row) { return row.time.size > 0; });
    if (first != rows.end() && first + 1 != rows.end()) {
        const SizedFigure& from = first->time;
        const SizedFigure& to = rows.back().time;
        std::printf("  time's growth %ld -> %ld: program %.1fx, floor %.1fx\n", from.size, to.size,
                    to.program / from.program, to.floor / from.floor);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<WholeFigures> rows;
    for (const int clients : SizesFrom(argc, argv, {0, 1000, 10000, 100000})) {
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        MakeOffice(folder, clients);
        rows.push_back(TakeWholeTurns(clients, clients > 50000 ? 5 : 15, "clients",
                                      folder.toStdString(), dir.path().toStdString(),
                                      clients == 0));
    }
    PrintWhole("fendrel-cli clients --format csv, whole processes, medians of 15 (5 above "
               "50,000 clients) runs each; 0: an empty data set",
               "clients", rows);

    std::vector<WholeFigures> historyRows;
    for (const int perDay : {10, 100}) {
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        MakeOffice(folder, 200);
        MakeHistory(folder, perDay);
        historyRows.push_back(TakeWholeTurns(perDay * 365L, 15, "history", folder.toStdString(),
                                             dir.path().toStdString(), false));
    }
    std::printf("\n");
    PrintWhole("fendrel-cli history --format csv over a year (10 and 100 postings a day), whole "
               "processes, medians of 15 runs each",
               "lines", historyRows);
    return 0;
}
