/*
 * Helpers the benchmarks share: milliseconds from a steady clock, medians, whole-file writes that
 * end the program on failure, reads through open() and read(), money text from counts of 1/10000
 * units, the office for the listing benchmarks, and the interleaved timing of a floor beside a
 * program. TakeTurns makes the SizedFigure rows that PrintGrowth prints. MakeListingOffice sets
 * the program's global data paths as it builds its files, so code that runs after it works in that
 * office.
 */
#include "bench_support.h"

#include "core/values/global.h"
#include "core/values/layouts.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// values comes by copy, so sorting it leaves the caller's vector as it was. With an even count the
// two middle values are averaged: {3,1,4,2} sorts to {1,2,3,4}, half is 2, and the median is
// (2+3)/2 = 2.5. An empty vector gives 0.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure, the same as a file that cannot be opened.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

QByteArray PlainRead(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat info {};
    QByteArray bytes;
    // The length is a hint only: files under /proc tell none.
    bytes.resize(::fstat(fd, &info) == 0 && info.st_size > 0 ? info.st_size + 1 : 65536);
    qsizetype done = 0;
    for (;;) {
        if (done == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t got = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        // The loop stops at the end of the file and on an error alike; the bytes already read are
        // kept.
        if (got <= 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    ::close(fd);
    return bytes;
}

int PlainMoneyChars(std::int64_t units, char* buffer)
{
    char* at = buffer;
    // The negation is done in unsigned arithmetic, so the most negative int64 does not overflow.
    const std::uint64_t magnitude =
        units < 0 ? ~static_cast<std::uint64_t>(units) + 1 : static_cast<std::uint64_t>(units);
    if (units < 0)
        *at++ = '-';
    // For -123456789 units the magnitude gives 12345 whole units and 6789 left over, which is 67
    // cents, so the text is "-12345.67". -99 units gives "-0.00".
    at = std::to_chars(at, buffer + kPlainMoneyChars, magnitude / 10000).ptr;
    *at++ = '.';
    const unsigned cents = static_cast<unsigned>(magnitude % 10000 / 100);
    *at++ = static_cast<char>('0' + cents / 10);
    *at++ = static_cast<char>('0' + cents % 10);
    return static_cast<int>(at - buffer);
}

QString PlainMoneyText(std::int64_t units)
{
    char buffer[kPlainMoneyChars];
    // The buffer holds no terminating null, so its length is passed.
    return QString::fromLatin1(buffer, PlainMoneyChars(units, buffer));
}

std::int64_t PlainMoneyAt(const char* at)
{
    std::int64_t value;
    // memcpy reads a value that may not be aligned, in the host's byte order.
    std::memcpy(&value, at, sizeof value);
    return value;
}

QString AccountName(int records)
{
    return QStringLiteral("Account %1").arg(records);
}

namespace {

void WriteAccount(const QString& path, int records)
{
    QByteArray bytes = EncodeMoney(Money{});
    bytes.reserve(kClientHeaderBytes + qsizetype(records) * kRecordBytes);
    // Staff names cycle through 50 names and amounts through 9000 values, so larger accounts
    // repeat the same items.
    for (int i = 0; i < records; ++i) {
        bytes += *EncodeChargeRecord({QStringLiteral("Staff %1").arg(i % 50),
                                      Money::FromWhole(60), Money::FromUnits((i % 9000 + 1) * 100)});
    }
    WriteFile(path, bytes);
}

} // namespace

QString MakeListingOffice(const QString& root)
{
    Global::DataPath = root;
    Global::ClientsPath = Global::DataPath + QStringLiteral("Clients/");
    Global::StaffPath = Global::DataPath + QStringLiteral("Staff/");
    QDir().mkpath(Global::ClientsPath);
    QDir().mkpath(Global::StaffPath);

    const QString accounts = Global::DataPath + QStringLiteral("Accounts/");
    QDir().mkpath(accounts);
    for (const int records : kAccountSizes)
        WriteAccount(accounts + AccountName(records) + QStringLiteral(".dat"), records);
    for (int i = 0; i < 10000; ++i)
        WriteFile(Global::ClientsPath + QStringLiteral("Client %1.dat").arg(i, 5, 10, QChar('0')),
                  EncodeMoney(Money::FromUnits(qint64(i) * 100)));
    // 100 × (0 + … + 9999) = 100 × 49,995,000 = 4,999,500,000: the sum of the amounts written for
    // the clients above.
    Global::TotalOutstanding = Money::FromUnits(4999500000);
    return accounts;
}

void PrintGrowth(const char* sizeLabel, const std::vector<SizedFigure>& rows)
{
    std::printf("%12s %12s %12s %8s\n", sizeLabel, "program ms", "floor ms", "ratio");
    for (const SizedFigure& row : rows)
        std::printf("%12ld %12.1f %12.1f %7.2fx\n", row.size, row.program, row.floor,
                    row.program / row.floor);
    const auto growth = [](const SizedFigure& from, const SizedFigure& to) {
        std::printf("  growth %ld -> %ld (%.0fx the size): program %.1fx, floor %.1fx\n", from.size,
                    to.size, double(to.size) / double(from.size), to.program / from.program,
                    to.floor / from.floor);
    };
    // Each size is compared with the one before it. First to last is printed only when there are
    // three rows or more, because with two it would repeat the one line already printed.
    for (std::size_t i = 1; i < rows.size(); ++i)
        growth(rows[i - 1], rows[i]);
    if (rows.size() > 2)
        growth(rows.front(), rows.back());
}

std::vector<int> SizesFrom(int argc, char** argv, std::vector<int> fallback)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    return sizes.empty() ? fallback : sizes;
}

SizedFigure TakeTurns(long size, int runs, const std::function<void()>& floor,
                      const std::function<void()>& program)
{
    std::vector<double> floors, programs;
    // Each run times the floor first and then the program, so both meet the same load on the
    // machine.
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        floor();
        floors.push_back(MillisecondsSince(start));
        start = Clock::now();
        program();
        programs.push_back(MillisecondsSince(start));
    }
    return {size, Median(programs), Median(floors)};
}
