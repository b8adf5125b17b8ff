// How long printing a listing takes, offscreen, from the print handler's start
// until its pages are drawn whole and handed over (to a spooler that takes the
// job at once, so no printing service is timed), beside the floor measured in
// the same run: the same files read with read(), and the same layout drawn
// with a bare painter on the same kind of PDF printer (names at X 1200,
// amounts measured in the same font and ending at X 6000, lines one line of
// the font apart from Y 1000, a new page after an item once Y has passed the
// page height less 1200). The floor uses none of the program's printing code;
// both page counts are printed, and must agree.
//
//   ./build/bench/print_bench [runs]
//
// Cases: the client listing of accounts with 1,000, 10,000 and 100,000
// records (with how the time grows), and the totals listing of 10,000
// clients. Each figure is the median of `runs` (default 5) interleaved runs.

#include "bench_support.h"
#include "print_floor.h"
#include "core/reading/listing.h"
#include "core/values/global.h"
#include "listings/print_listing.h"
#include "listings/print_spooler.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <unistd.h>

namespace {

// Takes every job at once: keeps a second name of its pages, counted once the
// time is taken.
class NullSpooler : public PrintSpooler {
public:
    QString kept;

    std::optional<PrinterChoice> DefaultPrinter(QString*) override
    {
        return PrinterChoice{QStringLiteral("bench"), QPageSize(QPageSize::A4)};
    }
    bool Send(const QString&, const QString& pdfPath, const QString&, QString*) override
    {
        ::unlink(QFile::encodeName(kept).constData());
        return ::link(QFile::encodeName(pdfPath).constData(), QFile::encodeName(kept).constData()) == 0;
    }
};

double TimeHandler(NullSpooler& spooler, int* pages)
{
    ::unlink(QFile::encodeName(spooler.kept).constData());
    const auto start = Clock::now();
    PrintListing(nullptr, ListingSourceOf(Global::ListKind, Global::Folders(), Global::CurrentClient,
                                          Global::CurrentClientBill, Global::TotalOutstanding,
                                          Global::FileList),
                 kMessageTitle);
    const double milliseconds = MillisecondsSince(start);
    *pages = PdfPages(PlainRead(spooler.kept));
    if (*pages == 0) {
        std::fprintf(stderr, "listing %d was not printed\n", int(Global::ListKind));
        std::exit(1);
    }
    return milliseconds;
}

// The same files read with read(), the same layout drawn on a PDF printer.
double TimeFloor(const QString& pdfPath, int* pages)
{
    const auto start = Clock::now();
    {
        FloorPages floor(pdfPath);
        if (Global::ListKind == ListingKind::ClientCharges) {
            floor.Heading(Global::CurrentClient);
            const QByteArray bytes = PlainRead(Global::ClientsPath + Global::CurrentClient + ".dat");
            for (qsizetype at = 8; at + 66 <= bytes.size(); at += 66) {
                qsizetype end = 50;
                while (end > 0 && bytes.at(at + end - 1) == ' ')
                    --end;
                floor.Item(QString::fromLatin1(bytes.constData() + at, end),
                           PlainMoneyAt(bytes.constData() + at + 58));
            }
            floor.Total(Global::CurrentClientBill.units);
        } else {
            // The names as the listing window listed them, each file read.
            for (const QString& name : Global::FileList) {
                if (name.size() <= 4)
                    continue;
                const QByteArray amount = PlainRead(Global::ClientsPath + name);
                floor.Item(name.chopped(4), amount.size() >= 8 ? PlainMoneyAt(amount.constData()) : 0);
            }
            floor.Total(Global::TotalOutstanding.units);
        }
    }
    const double milliseconds = MillisecondsSince(start);
    *pages = PdfPages(PlainRead(pdfPath));
    return milliseconds;
}

struct Case {
    double program;
    double floor;
    int programPages;
    int floorPages;
};

Case Measure(int runs, NullSpooler& spooler, const QString& floorPdf)
{
    std::vector<double> program, floor;
    Case result{};
    for (int run = 0; run < runs; ++run) {
        floor.push_back(TimeFloor(floorPdf, &result.floorPages));
        program.push_back(TimeHandler(spooler, &result.programPages));
    }
    result.program = Median(program);
    result.floor = Median(floor);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    QTemporaryDir dir;
    const QString accounts = MakeListingOffice(dir.path() + QStringLiteral("/"));
    const QString clients = Global::ClientsPath;

    auto owned = std::make_unique<NullSpooler>();
    NullSpooler& spooler = *owned;
    spooler.kept = dir.filePath(QStringLiteral("printed.pdf"));
    InstallPrintSpooler(std::move(owned));
    const QString floorPdf = dir.filePath(QStringLiteral("floor.pdf"));

    std::printf("printing a client listing, medians of %d interleaved runs\n", runs);
    std::vector<SizedFigure> rows;
    bool samePages = true;
    Global::ListKind = ListingKind::ClientCharges;
    Global::ClientsPath = accounts;
    for (const int records : kAccountSizes) {
        Global::CurrentClient = AccountName(records);
        Global::CurrentClientBill = Money::FromUnits(123456789);
        const Case c = Measure(runs, spooler, floorPdf);
        rows.push_back({records, c.program, c.floor});
        std::printf("  %d records: %d pages printed, %d by the floor\n", records, c.programPages,
                    c.floorPages);
        samePages = samePages && c.programPages == c.floorPages;
    }
    PrintGrowth("records", rows);

    Global::ClientsPath = clients;
    Global::ListKind = ListingKind::ClientTotals;
    Global::FileList = FileListOf(clients);
    const Case totals = Measure(runs, spooler, floorPdf);
    std::printf("totals listing, 10,000 clients: program %.1f ms, floor %.1f ms, %.2fx "
                "(%d pages, floor %d)\n",
                totals.program, totals.floor, totals.program / totals.floor, totals.programPages,
                totals.floorPages);
    samePages = samePages && totals.programPages == totals.floorPages;
    InstallPrintSpooler(nullptr);
    if (!samePages)
        std::printf("the floor's page count differs: its layout is not the program's\n");
    return samePages ? 0 : 1;
}
