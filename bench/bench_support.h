#pragma once
// What the benchmarks share: the clock they time with, plain file reads and
// writes that end the program when a file cannot be written, and the office
// the two listing benchmarks (on screen and printed) work on, with the table
// they print.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start);

// Writes the whole file or ends the program: a benchmark on half its data
// would print a figure that means nothing.
void WriteFile(const QString& path, const QByteArray& bytes);
// The file's first `count` bytes (all of it when negative); empty when it
// cannot be read.
QByteArray ReadFile(const QString& path, qint64 count = -1);

// One of the three listings timed: a client's listing (kind 0) or the totals
// listing (kind 2).
struct ListingCase {
    const char* label;
    qint16 kind;
    QString client;
};

// Sets the shared data paths into `root` (ending in '/') and fills them: two
// accounts of 10,000 and 100,000 charge records in a folder of their own, so
// that the totals listing reads exactly the 10,000 clients of the clients
// folder. Returns that accounts folder.
QString MakeListingOffice(const QString& root);

// Times the client listings of both accounts and the totals listing, each the
// best of `runs`, the floor and the handler taking turns so that both meet the
// same load; prints a row per case (the handler's figure under
// `handlerColumn`, the floor, the ratio) and how the time grows from 10,000 to
// 100,000 records. While a client's case runs, ClientsPath is the accounts
// folder and CurrentClient that account; `prepare` then sets what else the
// handler needs.
void RunListingCases(int runs, const char* handlerColumn, const QString& accounts,
                     const std::function<void(const ListingCase&)>& prepare,
                     const std::function<double(const ListingCase&)>& floor,
                     const std::function<double(const ListingCase&)>& handler);
