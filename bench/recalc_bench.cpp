// How long recalculating every bill takes (without the one-second pause of the
// button), beside the floor measured in the same run: a minimal program that
// reads every rate and account file and writes every account file and Tot.dat
// once with plain POSIX calls. Every run finds changed rates, so that every
// account file gets new content.
//
//   ./build/bench/recalc_bench                    both standard offices
//   ./build/bench/recalc_bench clients records rates [rounds]

#include "bench_support.h"
#include "core/data_file.h"
#include "core/layouts.h"
#include "core/recalculation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

QString RateName(int number)
{
    return QStringLiteral("Staff %1").arg(number, 2, 10, QLatin1Char('0'));
}

void WriteRates(const QString& staff, int rates, int round)
{
    for (int r = 0; r < rates; ++r) {
        OpenDataFile(staff + RateName(r) + QStringLiteral(".dat"));
        // Odd and even rounds price every record differently.
        Slot(1).WriteMoney(Money::FromWhole(40 + r + (round % 2) * 7));
        CloseAllSlots();
    }
}

void MakeOffice(const QString& clients, const QString& staff, int clientCount, int records, int rates)
{
    WriteRates(staff, rates, 1);
    for (int c = 0; c < clientCount; ++c) {
        QByteArray content = EncodeMoney(Money{});
        for (int k = 0; k < records; ++k) {
            const int minutes = 15 + (c * 7 + k * 13) % 600;
            content += *EncodeChargeRecord(
                {RateName((c + k) % rates), Money::FromWhole(minutes), Money::FromWhole(1)});
        }
        QFile file(clients + QStringLiteral("Client %1.dat").arg(c, 5, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            std::fprintf(stderr, "cannot make the office\n");
            std::exit(1);
        }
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
        (void)RecalculateBills(folders, ReadDataFolder(folders.clients), QString());
    } catch (const DataFileError& error) {
        std::fprintf(stderr, "recalculation failed: %s\n", qPrintable(error.UserMessage()));
        std::exit(1);
    }
    return MillisecondsSince(start);
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.')
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

// Reads every rate file and account file, writes every account file and
// Tot.dat once: the same reads and writes with nothing around them. Written
// whole (opened with truncation), as a program writes a file; or written over
// in place, which only works because the lengths stay, and which spares the
// file system freeing and allocating blocks.
double TimeFloor(const QString& data, const QString& clients, const QString& staff, bool inPlace)
{
    const auto start = Clock::now();
    const std::string staffFolder = QFile::encodeName(staff).toStdString();
    const std::string clientsFolder = QFile::encodeName(clients).toStdString();
    char rate[8];
    long long checksum = 0;
    for (const std::string& name : Names(staffFolder)) {
        const int fd = ::open((staffFolder + name).c_str(), O_RDONLY);
        checksum += ::read(fd, rate, sizeof rate);
        ::close(fd);
    }
    std::vector<char> buffer(1 << 20);
    for (const std::string& name : Names(clientsFolder)) {
        const std::string path = clientsFolder + name;
        int fd = ::open(path.c_str(), O_RDONLY);
        const ssize_t length = ::read(fd, buffer.data(), buffer.size());
        ::close(fd);
        buffer[0] ^= 1;
        fd = ::open(path.c_str(), inPlace ? O_WRONLY : O_WRONLY | O_TRUNC);
        checksum += ::write(fd, buffer.data(), static_cast<size_t>(length));
        ::close(fd);
    }
    const int fd = ::open(QFile::encodeName(data + QStringLiteral("Tot.dat")).constData(),
                          O_WRONLY | O_CREAT, 0666);
    checksum += ::write(fd, rate, sizeof rate);
    ::close(fd);
    if (checksum < 0)
        std::fprintf(stderr, "floor failed\n");
    return MillisecondsSince(start);
}

void Run(int clientCount, int records, int rates, int rounds)
{
    QTemporaryDir dir;
    const QString data = dir.path() + QLatin1Char('/');
    const QString clients = data + QStringLiteral("Clients/");
    const QString staff = data + QStringLiteral("Staff/");
    QDir().mkpath(clients);
    QDir().mkpath(staff);
    MakeOffice(clients, staff, clientCount, records, rates);
    ::sync();

    std::vector<double> figures;
    std::vector<double> floors;
    std::vector<double> inPlaceFloors;
    for (int round = 0; round < rounds; ++round) {
        WriteRates(staff, rates, round);
        figures.push_back(TimeRecalculation(data));
        floors.push_back(TimeFloor(data, clients, staff, false));
        inPlaceFloors.push_back(TimeFloor(data, clients, staff, true));
    }
    const auto median = [](std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const double figure = median(figures);
    const double floor = median(floors);
    const double inPlace = median(inPlaceFloors);
    std::printf("%5d clients x %3d records, %2d rates (median of %d runs):\n"
                "  recalculation %8.1f ms\n"
                "  floor         %8.1f ms   ratio %.2f\n"
                "  floor, files written over in place %8.1f ms   ratio %.2f\n",
                clientCount, records, rates, rounds, figure, floor, figure / floor, inPlace,
                figure / inPlace);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4) {
        Run(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]),
            argc > 4 ? std::atoi(argv[4]) : 5);
        return 0;
    }
    Run(1000, 100, 50, 5);
    Run(10000, 10, 50, 5);
    return 0;
}
