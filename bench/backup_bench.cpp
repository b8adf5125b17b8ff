// How long `fendrel-cli backup` takes over a large data set: the command as
// the program runs it (RunCommand: the settled read of every file, the
// archive written and flushed, read back and compared, the check on the
// copy, the rename), beside the floor measured on the same folder in the
// same run: `tar -czf` of the same files with gzip's same default level.
// Medians of interleaved runs, and how both grow with the clients. On a
// loaded machine a process that computes without pause gets a smaller share
// of a processor than tar and gzip, which pass blocks to each other through
// a pipe, so the processor time of both sides (tar's with gzip's) is
// printed beside the wall-clock figures.
//
//   ./build/bench/backup_bench [clients ...]     (default: 1000 10000 100000)

#include "bench_support.h"
#include "cli/run_command.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

QByteArray Le64(std::int64_t value)
{
    QByteArray bytes(8, '\0');
    for (int b = 0; b < 8; ++b)
        bytes[b] = static_cast<char>((value >> (8 * b)) & 0xff);
    return bytes;
}

// A record: the staff name padded with blanks to 50 bytes, minutes and
// amount in 1/10000 units.
QByteArray Record(const QByteArray& staff, std::int64_t minutes, std::int64_t cents)
{
    return staff.leftJustified(50, ' ') + Le64(minutes * 10000) + Le64(cents * 100);
}

// `clients` accounts of three records each, sound: each header the sum of
// its records, Tot.dat the sum of the headers.
void MakeOffice(const QString& folder, int clients)
{
    for (const char* sub : {"Clients", "Staff"})
        ::mkdir(QFile::encodeName(folder + sub).constData(), 0755);
    WriteFile(folder + QStringLiteral("Staff/Admin.dat"), Le64(600000));
    WriteFile(folder + QStringLiteral("Staff/Design.dat"), Le64(750000));
    std::int64_t total = 0;
    for (int i = 0; i < clients; ++i) {
        const std::int64_t a = 7500 + i % 977, b = 2000 + i % 331, c = 1250;
        total += (a + b + c) * 100;
        WriteFile(folder + QStringLiteral("Clients/Client %1.dat").arg(i * 7919 % clients),
                  Le64((a + b + c) * 100) + Record("Design", 60, a) + Record("Admin", 20, b)
                      + Record("Admin", 12, c));
    }
    WriteFile(folder + QStringLiteral("Tot.dat"), Le64(total));
}

double Seconds(const timeval& time)
{
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

// User and system time so far, in ms, of this process (`who` RUSAGE_SELF)
// or of its children that ended.
double ProcessorMs(int who)
{
    rusage usage {};
    ::getrusage(who, &usage);
    return 1000 * (Seconds(usage.ru_utime) + Seconds(usage.ru_stime));
}

// The processor time `job` takes, added to `into`.
void Timed(int who, std::vector<double>* into, const std::function<void()>& job)
{
    const double before = ProcessorMs(who);
    job();
    into->push_back(ProcessorMs(who) - before);
}

void Floor(const QString& folder, const QString& archive)
{
    QProcess tar;
    tar.start(QStringLiteral("tar"), {QStringLiteral("-czf"), archive, QStringLiteral("-C"), folder,
                                      QStringLiteral("Tot.dat"), QStringLiteral("Clients"),
                                      QStringLiteral("Staff")});
    if (!tar.waitForFinished(-1) || tar.exitCode() != 0) {
        std::fprintf(stderr, "tar failed: %s\n", tar.readAllStandardError().constData());
        std::exit(1);
    }
}

void Program(const QString& folder, const QString& archive)
{
    CliRequest request;
    request.command = QStringLiteral("backup");
    request.arguments = {archive};
    request.dataFolder = folder;
    const CommandOutcome outcome = RunCommand(request);
    if (outcome.exitCode != 0) {
        std::fprintf(stderr, "backup failed: %s\n", qPrintable(outcome.error));
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const std::vector<int> sizes = SizesFrom(argc, argv, {1000, 10000, 100000});
    std::vector<SizedFigure> rows;
    for (const int clients : sizes) {
        QTemporaryDir root;
        const QString folder = root.path() + QStringLiteral("/data/");
        ::mkdir(QFile::encodeName(folder).constData(), 0755);
        MakeOffice(folder, clients);
        const QString archive = root.path() + QStringLiteral("/backup.tar.gz");
        std::vector<double> floorCpu, programCpu;
        rows.push_back(TakeTurns(clients, 5,
                                 [&] { Timed(RUSAGE_CHILDREN, &floorCpu, [&] { Floor(folder, archive); }); },
                                 [&] { Timed(RUSAGE_SELF, &programCpu, [&] { Program(folder, archive); }); }));
        std::printf("%d clients: processor time %.1f ms against %.1f ms (%.2fx)\n", clients,
                    Median(programCpu), Median(floorCpu), Median(programCpu) / Median(floorCpu));
        std::printf("%d clients: backup %lld bytes\n", clients,
                    static_cast<long long>(QFile(archive).size()));
    }
    PrintGrowth("clients", rows);
    return 0;
}
