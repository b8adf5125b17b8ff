// How long `fendrel-cli bill CLIENT --pdf FILE` takes for an account of
// 100,000 charge records, as a whole process (start, the offscreen GUI
// platform, the printing module, the account read through the committed view,
// the pages drawn and the file renamed into place), beside the floor measured
// in the same run: the same file read with read() and the same layout drawn
// with a bare painter into a PDF file, in this process, whose start is not
// counted. Both page counts are printed, and must agree.
//
//   ./build/bench/bill_pdf_bench [runs]
//
// Each figure is the median of `runs` (default 5) interleaved runs.

#include "bench_process.h"
#include "bench_support.h"
#include "core/values/global.h"
#include "print_floor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kRecords = 100000;

// The account's heading, items and total, drawn by the floor.
void DrawFloor(const QString& account, const QString& client, const QString& pdfPath)
{
    FloorPages floor(pdfPath);
    floor.Heading(client);
    const QByteArray bytes = PlainRead(account);
    for (qsizetype at = 8; at + 66 <= bytes.size(); at += 66) {
        qsizetype end = 50;
        while (end > 0 && bytes.at(at + end - 1) == ' ')
            --end;
        floor.Item(QString::fromLatin1(bytes.constData() + at, end), PlainMoneyAt(bytes.constData() + at + 58));
    }
    floor.Total(PlainMoneyAt(bytes.constData()));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/");
    const QString accounts = MakeListingOffice(root);
    const QString client = AccountName(kRecords);
    const QString account = Global::ClientsPath + client + QStringLiteral(".dat");
    if (!QFile::rename(accounts + client + QStringLiteral(".dat"), account)) {
        std::fprintf(stderr, "the account could not be put in the clients folder\n");
        return 1;
    }
    const QString programPdf = dir.filePath(QStringLiteral("bill.pdf"));
    const QString floorPdf = dir.filePath(QStringLiteral("floor.pdf"));
    const std::vector<std::string> bill = {FENDREL_CLI, "--data", root.toStdString(), "bill",
                                           client.toStdString(), "--pdf", programPdf.toStdString(),
                                           "--paper", "A4"};

    std::vector<double> program, floor;
    for (int run = 0; run < runs; ++run) {
        const Clock::time_point floorStart = Clock::now();
        DrawFloor(account, client, floorPdf);
        floor.push_back(MillisecondsSince(floorStart));
        const Clock::time_point programStart = Clock::now();
        const Ended ended = Reap(Spawn(bill, OwnEnvironment()), programStart);
        if (ended.status != 0) {
            std::fprintf(stderr, "fendrel-cli bill ended with %d\n", ended.status);
            return 1;
        }
        program.push_back(ended.milliseconds);
    }
    const int programPages = PdfPages(PlainRead(programPdf));
    const int floorPages = PdfPages(PlainRead(floorPdf));
    const double programMs = Median(program);
    const double floorMs = Median(floor);
    std::printf("bill of %d records to PDF, medians of %d interleaved runs: fendrel-cli %.1f ms, "
                "floor %.1f ms, %.2fx (%d pages, floor %d)\n",
                kRecords, runs, programMs, floorMs, programMs / floorMs, programPages, floorPages);
    if (programPages != floorPages || programPages == 0) {
        std::printf("the floor's page count differs: its layout is not the program's\n");
        return 1;
    }
    return 0;
}
