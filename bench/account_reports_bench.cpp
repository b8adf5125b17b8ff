// How long the account reports take, each as a whole fendrel-cli process,
// beside a floor that is a whole process too: this program started again
// in its floor mode (the same Qt libraries loaded, a QCoreApplication made),
// which reads what the report must read and nothing more.
//
// statement and aging over a year of the dated history at 100 postings a day
// (36,500 lines in twelve month files, 200 clients whose files agree with
// it): the floor reads each month's file whole and finds every line by its
// CR LF. balances over 100,000 clients: the floor reads the clients folder
// and each header with open(), pread() and close().
//
//   ./build/bench/account_reports_bench [runs]     (default: 15)

#include "bench_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Amount(std::int64_t cents)
{
    return QByteArray::number(static_cast<qlonglong>(cents / 100)) + '.'
         + QByteArray::number(static_cast<qlonglong>(cents % 100)).rightJustified(2, '0');
}

QByteArray Header(std::int64_t cents)
{
    QByteArray bytes(8, '\0');
    const std::int64_t units = cents * 100;
    for (int b = 0; b < 8; ++b)
        bytes[b] = static_cast<char>((units >> (8 * b)) & 0xff);
    return bytes;
}

// 200 clients added on New Year's Day, then a year of 100 postings a day;
// each client's file holds its charges to date (the header alone: the
// reports read no records).
void MakeYear(const QString& folder)
{
    for (const char* sub : {"Clients", "Staff", ".history"})
        ::mkdir(QFile::encodeName(folder + sub).constData(), 0755);
    const int daysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::vector<std::int64_t> charges(200, 0);
    std::int64_t total = 0;
    int posting = 0;
    for (int month = 1; month <= 12; ++month) {
        QByteArray bytes("time,action,client,staff,minutes,amount,charges,total\r\n");
        if (month == 1)
            for (int client = 0; client < 200; ++client)
                bytes += "2025-01-01T07:00:00+01:00,add-client,Client " + QByteArray::number(client)
                       + ",,,,0.00,0.00\r\n";
        for (int day = 1; day <= daysIn[month - 1]; ++day)
            for (int i = 0; i < 100; ++i, ++posting) {
                const int client = posting * 37 % 200;
                const int minutes = 5 + posting % 120;
                const std::int64_t cents = minutes * 125;
                charges[static_cast<size_t>(client)] += cents;
                total += cents;
                const int second = 8 * 3600 + i * 360;
                char time[40];
                std::snprintf(time, sizeof time, "2025-%02d-%02dT%02d:%02d:%02d+01:00", month, day,
                              second / 3600, second / 60 % 60, second % 60);
                bytes += QByteArray(time) + ",post,Client " + QByteArray::number(client)
                       + (posting % 3 ? ",Design," : ",Admin,") + QByteArray::number(minutes) + ','
                       + Amount(cents) + ',' + Amount(charges[static_cast<size_t>(client)]) + ','
                       + Amount(total) + "\r\n";
            }
        WriteFile(folder + QStringLiteral(".history/2025-%1.csv").arg(month, 2, 10, QLatin1Char('0')),
                  bytes);
    }
    for (int client = 0; client < 200; ++client)
        WriteFile(folder + QStringLiteral("Clients/Client %1.dat").arg(client),
                  Header(charges[static_cast<size_t>(client)]));
    WriteFile(folder + QStringLiteral("Tot.dat"), Header(total));
}

void MakeClients(const QString& folder, int clients)
{
    for (const char* sub : {"Clients", "Staff"})
        ::mkdir(QFile::encodeName(folder + sub).constData(), 0755);
    std::int64_t total = 0;
    for (int i = 0; i < clients; ++i) {
        total += i % 977;
        WriteFile(folder + QStringLiteral("Clients/Client %1.dat").arg(i), Header(i % 977));
    }
    WriteFile(folder + QStringLiteral("Tot.dat"), Header(total));
}

// Floor: every line of every month file, found by its CR LF.
int FloorLines(const QString& folder)
{
    const QString history = folder + QStringLiteral(".history/");
    DIR* dir = ::opendir(QFile::encodeName(history).constData());
    if (!dir)
        return 1;
    std::vector<QByteArray> months;
    while (const dirent* entry = ::readdir(dir))
        if (entry->d_name[0] != '.')
            months.emplace_back(entry->d_name);
    ::closedir(dir);
    long lines = 0;
    for (const QByteArray& month : months) {
        const QByteArray bytes = PlainRead(history + QFile::decodeName(month));
        for (qsizetype at = bytes.indexOf("\r\n"); at >= 0; at = bytes.indexOf("\r\n", at + 2))
            ++lines;
    }
    std::printf("%ld\n", lines);
    return 0;
}

// Floor: every header of the clients folder, summed.
int FloorHeaders(const QString& folder)
{
    const QByteArray clients = QFile::encodeName(folder + QStringLiteral("Clients"));
    DIR* dir = ::opendir(clients.constData());
    if (!dir)
        return 1;
    const int folderFd = ::dirfd(dir);
    std::int64_t sum = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const int fd = ::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW);
        char header[8] = {};
        if (fd >= 0 && ::pread(fd, header, 8, 0) == 8)
            sum += PlainMoneyAt(header);
        if (fd >= 0)
            ::close(fd);
    }
    ::closedir(dir);
    std::printf("%s\n", qPrintable(PlainMoneyText(sum)));
    return 0;
}

void RunProcess(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed: %s\n", qPrintable(program),
                     qPrintable(arguments.join(' ')), process.readAllStandardError().constData());
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--floor"))
        return arguments.at(2) == QLatin1String("lines") ? FloorLines(arguments.at(3))
                                                         : FloorHeaders(arguments.at(3));
    const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    const QString self = app.applicationFilePath();
    const QString cli = QStringLiteral(FENDREL_CLI);

    QTemporaryDir yearDir, clientsDir;
    const QString year = yearDir.path() + QLatin1Char('/');
    const QString clients = clientsDir.path() + QLatin1Char('/');
    MakeYear(year);
    MakeClients(clients, 100000);

    struct Job {
        const char* name;
        QStringList command;
        QString floorKind;
        QString folder;
    };
    const Job jobs[] = {
        {"statement Client 7 (36,500 lines)", {"statement", "Client 7"}, "lines", year},
        {"aging --at 2025-12-31 (36,500 lines)", {"aging", "--at", "2025-12-31"}, "lines", year},
        {"balances (100,000 clients)", {"balances"}, "headers", clients},
    };
    std::printf("fendrel-cli as a whole process beside a whole floor process, medians of %d "
                "interleaved runs, csv\n",
                runs);
    for (const Job& job : jobs) {
        const QStringList program = QStringList{"--data", job.folder, "--format", "csv"} + job.command;
        const QStringList floor{"--floor", job.floorKind, job.folder};
        RunProcess(self, floor); // the folder's cache warmed
        RunProcess(cli, program);
        const SizedFigure figure = TakeTurns(0, runs, [&] { RunProcess(self, floor); },
                                             [&] { RunProcess(cli, program); });
        std::printf("  %-40s %8.1f ms against %8.1f ms (%.2fx)\n", job.name, figure.program,
                    figure.floor, figure.program / figure.floor);
    }
    return 0;
}
