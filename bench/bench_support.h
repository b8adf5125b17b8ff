#pragma once
// What the benchmarks share: the clock and the median they report, plain
// file reads and writes, a plain money text for the floors, the office the
// two listing benchmarks (on screen and printed) work on, and the table of
// figures at growing sizes with how each grows.
//
// Nothing here calls the program's code that a benchmark measures: floors
// are built from these plain calls and their own few lines.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start);
double Median(std::vector<double> values);

// Writes the whole file or ends the program: a benchmark on half its data
// would print a figure that means nothing.
void WriteFile(const QString& path, const QByteArray& bytes);
// The whole file through open() and read() to its end; empty when it cannot
// be read.
QByteArray PlainRead(const QString& path);

// "-1234.56": sign, whole units, point, two digits of cents cut toward zero,
// from a count of 1/10000 units; written with no help from the program.
QString PlainMoneyText(std::int64_t units);
// The same text into `buffer` (room for kPlainMoneyChars); its length.
inline constexpr int kPlainMoneyChars = 32;
int PlainMoneyChars(std::int64_t units, char* buffer);
// The 8-byte little-endian count of 1/10000 units at `at`.
std::int64_t PlainMoneyAt(const char* at);

// The office of the listing benchmarks, in `root` (ending in '/'), with the
// program's shared data paths set into it: accounts of 1,000, 10,000 and
// 100,000 charge records (AccountName) in an accounts folder of their own,
// which it returns, and 10,000 clients in the clients folder for the totals
// listing.
inline constexpr int kAccountSizes[] = {1000, 10000, 100000};
QString AccountName(int records);
QString MakeListingOffice(const QString& root);

// The sizes given on the command line, or `fallback` when none is.
std::vector<int> SizesFrom(int argc, char** argv, std::vector<int> fallback);

// One job at one size: the program's figure and the floor's, in ms.
struct SizedFigure {
    long size;
    double program;
    double floor;
};
// The floor and the program taking turns `runs` times, so that both meet the
// same load: their medians, as the figure of `size`.
SizedFigure TakeTurns(long size, int runs, const std::function<void()>& floor,
                      const std::function<void()>& program);
// A row per size (program, floor, ratio) and how each column grows from one
// size to the next and from the first to the last.
void PrintGrowth(const char* sizeLabel, const std::vector<SizedFigure>& rows);
