#include "bench_support.h"

#include "core/global.h"
#include "core/layouts.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

QByteArray ReadFile(const QString& path, qint64 count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return count < 0 ? file.readAll() : file.read(count);
}

namespace {

void WriteAccount(const QString& path, int records)
{
    QByteArray bytes = EncodeMoney(Money{});
    bytes.reserve(kClientHeaderBytes + qsizetype(records) * kRecordBytes);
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
    WriteAccount(accounts + QStringLiteral("Ten Thousand.dat"), 10000);
    WriteAccount(accounts + QStringLiteral("Hundred Thousand.dat"), 100000);
    for (int i = 0; i < 10000; ++i)
        WriteFile(Global::ClientsPath + QStringLiteral("Client %1.dat").arg(i, 5, 10, QChar('0')),
                  EncodeMoney(Money::FromUnits(qint64(i) * 100)));
    Global::TotalOutstanding = Money::FromUnits(4999500000);
    return accounts;
}

void RunListingCases(int runs, const char* handlerColumn, const QString& accounts,
                     const std::function<void(const ListingCase&)>& prepare,
                     const std::function<double(const ListingCase&)>& floor,
                     const std::function<double(const ListingCase&)>& handler)
{
    const ListingCase cases[] = {
        {"client listing, 10,000 records ", 0, QStringLiteral("Ten Thousand")},
        {"client listing, 100,000 records", 0, QStringLiteral("Hundred Thousand")},
        {"totals listing, 10,000 clients ", 2, QString()},
    };
    std::printf("%-34s %12s %12s %7s\n", "case (best of runs)", handlerColumn, "floor ms", "ratio");
    double clientTimes[2] = {0, 0};
    int at = 0;
    for (const ListingCase& c : cases) {
        const QString clientsPath = Global::ClientsPath;
        if (c.kind == 0) {
            Global::ClientsPath = accounts;
            Global::CurrentClient = c.client;
        }
        prepare(c);
        double best = std::numeric_limits<double>::max();
        double bestFloor = std::numeric_limits<double>::max();
        for (int run = 0; run < runs; ++run) {
            bestFloor = std::min(bestFloor, floor(c));
            best = std::min(best, handler(c));
        }
        Global::ClientsPath = clientsPath;
        std::printf("%-34s %12.1f %12.1f %7.2f\n", c.label, best, bestFloor, best / bestFloor);
        if (c.kind == 0)
            clientTimes[at++] = best;
    }
    std::printf("100,000 records against 10,000: %.1fx the time\n", clientTimes[1] / clientTimes[0]);
}
