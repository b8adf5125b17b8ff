// How long `fendrel-cli clients --format csv` takes over a large clients
// folder: the command as the program runs it (RunCommand: the settled read
// of the folder, every header, the CSV text), beside the floor measured on
// the same folder in the same run: readdir(), the names sorted as the
// program sorts them, each header read with open(), pread() and close(),
// and the same CSV written by a formatter of a few lines. Medians of
// interleaved runs, and how both grow with the folder.
//
// Then `fendrel-cli history --format csv` over a year of the dated history
// (a month's file each, 10 and then 100 postings a day), beside the floor of
// reading the lines: readdir(), the month files in order, each read whole
// with open() and read(), each line after the header found by its CR LF and
// copied out. The history's lines already are the CSV the command prints,
// so both texts must be the same.
//
//   ./build/bench/cli_bench [clients ...]     (default: 1000 10000 100000)

#include "bench_support.h"
#include "cli/run_command.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <functional>
#include <unistd.h>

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

QString CsvOf(const QString& field)
{
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')))
        return field;
    return QLatin1Char('"') + QString(field).replace(QStringLiteral("\""), QStringLiteral("\"\""))
         + QLatin1Char('"');
}

// The floor: what any program printing the clients' totals as CSV must do.
QByteArray Floor(const QString& folder)
{
    const QString clients = folder + QStringLiteral("Clients/");
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(clients).constData());
    if (!dir)
        return {};
    while (const dirent* entry = ::readdir(dir))
        if (entry->d_name[0] != '.' && entry->d_type == DT_REG)
            names.append(QFile::decodeName(entry->d_name));
    ::closedir(dir);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int order = QString::compare(a, b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    QString text = QStringLiteral("client,charges\r\n");
    const int folderFd = ::open(QFile::encodeName(clients).constData(), O_RDONLY | O_DIRECTORY);
    for (const QString& name : names) {
        const int fd = ::openat(folderFd, QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW);
        char header[8] = {};
        const bool whole = fd >= 0 && ::pread(fd, header, 8, 0) == 8;
        if (fd >= 0)
            ::close(fd);
        text += CsvOf(name.chopped(4)) + QLatin1Char(',')
              + PlainMoneyText(whole ? PlainMoneyAt(header) : 0) + QStringLiteral("\r\n");
    }
    ::close(folderFd);
    const QByteArray total = PlainRead(folder + QStringLiteral("Tot.dat"));
    text += QLatin1Char(',') + PlainMoneyText(total.size() >= 8 ? PlainMoneyAt(total.constData()) : 0)
          + QStringLiteral("\r\n");
    return text.toUtf8();
}

// `command`'s CSV over the folder, through the command line's own path.
QByteArray Program(const QString& command, const QString& folder)
{
    CliRequest request;
    request.command = command;
    request.dataFolder = folder;
    request.format = OutputFormat::Csv;
    return RunCommand(request).output;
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

// The floor of `history`: every line of every month, as the files hold them.
QByteArray HistoryFloor(const QString& folder)
{
    const QString history = folder + QStringLiteral(".history/");
    QList<QByteArray> months;
    DIR* dir = ::opendir(QFile::encodeName(history).constData());
    if (!dir)
        return {};
    while (const dirent* entry = ::readdir(dir))
        if (entry->d_name[0] != '.')
            months.append(entry->d_name);
    ::closedir(dir);
    std::sort(months.begin(), months.end());
    QByteArray text("time,action,client,staff,minutes,amount,charges,total\r\n");
    for (const QByteArray& month : months) {
        const QByteArray bytes = PlainRead(history + QFile::decodeName(month));
        qsizetype at = bytes.indexOf("\r\n") + 2; // past the header
        while (at > 1 && at < bytes.size()) {
            const qsizetype end = bytes.indexOf("\r\n", at);
            if (end < 0)
                break;
            text.append(bytes.constData() + at, end + 2 - at);
            at = end + 2;
        }
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<SizedFigure> rows;
    for (const int clients : SizesFrom(argc, argv, {1000, 10000, 100000})) {
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        MakeOffice(folder, clients);
        QByteArray floorText = Floor(folder); // warms the folder's cache
        QByteArray programText = Program(QStringLiteral("clients"), folder);
        // The folder was just written: the program waits for its time
        // stamp to settle once; that wait is not what is measured.
        rows.push_back(TakeTurns(clients, clients > 50000 ? 5 : 15,
                                 [&] { floorText = Floor(folder); },
                                 [&] { programText = Program(QStringLiteral("clients"), folder); }));
        if (programText != floorText)
            std::printf("  (the texts differ at %d clients: %lld against %lld bytes)\n", clients,
                        static_cast<long long>(programText.size()),
                        static_cast<long long>(floorText.size()));
    }
    std::printf("fendrel-cli clients --format csv, medians of 15 (5 above 50,000 clients) "
                "interleaved runs\n");
    PrintGrowth("clients", rows);

    std::vector<SizedFigure> historyRows;
    for (const int perDay : {10, 100}) {
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        MakeOffice(folder, 200);
        MakeHistory(folder, perDay);
        QByteArray floorText = HistoryFloor(folder);
        QByteArray programText = Program(QStringLiteral("history"), folder);
        historyRows.push_back(TakeTurns(perDay * 365L, 15,
                                        [&] { floorText = HistoryFloor(folder); },
                                        [&] { programText = Program(QStringLiteral("history"), folder); }));
        if (programText != floorText)
            std::printf("  (the texts differ at %d postings a day: %lld against %lld bytes)\n",
                        perDay, static_cast<long long>(programText.size()),
                        static_cast<long long>(floorText.size()));
    }
    std::printf("\nfendrel-cli history --format csv over a year (10 and 100 postings a day), "
                "medians of 15 interleaved runs\n");
    PrintGrowth("lines", historyRows);
    return 0;
}
