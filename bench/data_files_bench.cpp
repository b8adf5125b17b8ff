// How long the file work of a large office takes: creating account files,
// listing a clients folder and reading every header (the reads behind the
// totals of all clients; the pick lists only list the folder, see
// pick_list_bench), and the charge rule with the money text of every amount.
// Posting, with its journal and flushes, is measured by posting_bench.
//
//   ./build/bench/data_files_bench [clients]

#include "bench_support.h"
#include "core/data_file.h"
#include "core/layouts.h"
#include "core/money.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const int clients = argc > 1 ? std::atoi(argv[1]) : 2000;
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');

    auto start = Clock::now();
    for (int i = 0; i < clients; ++i) {
        OpenDataFile(folder + QStringLiteral("Client %1.dat").arg(i));
        Slot(1).WriteMoney(Money{});
        CloseAllSlots();
    }
    std::printf("create %d client files:           %8.1f ms\n", clients, MillisecondsSince(start));

    start = Clock::now();
    Money sum{};
    const QStringList names = ListDataFolder(folder);
    for (const QString& name : names) {
        OpenDataFile(folder + name);
        sum = *AddMoney(sum, Slot(1).ReadMoney());
        CloseAllSlots();
    }
    std::printf("list folder and read %d headers:  %8.1f ms\n", int(names.size()),
                MillisecondsSince(start));

    start = Clock::now();
    qsizetype characters = 0;
    for (int i = 0; i < 1000000; ++i)
        characters += FormatMoney(*ChargeFor(Money::FromUnits(750000 + i), i % 600)).size();
    std::printf("charge rule and money text, 1e6:   %8.1f ms (%lld characters)\n",
                MillisecondsSince(start), static_cast<long long>(characters));
    return 0;
}
