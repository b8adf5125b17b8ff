// How long printing a listing takes, offscreen, from the print handler's start
// until its pages are drawn whole and handed over (to a spooler that takes the
// job at once, so no printing service is timed), beside the floor measured in
// the same run: reading the same files with plain reads and drawing the same
// names and amounts at fixed places with a bare painter on the same kind of
// PDF printer.
//
//   ./build/bench/print_bench [runs]
//
// Cases: the client listing of an account with 10,000 and with 100,000
// records, and the totals listing of 10,000 clients. Each figure is the best
// of `runs` (default 3).

#include "bench_support.h"
#include "core/global.h"
#include "core/layouts.h"
#include "core/listing.h"
#include "listings/print_listing.h"
#include "listings/print_pages.h"
#include "listings/print_spooler.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Takes every job at once and keeps nothing; counts the pages' bytes handed over.
class NullSpooler : public PrintSpooler {
public:
    qint64 bytesSent = 0;

    std::optional<PrinterChoice> DefaultPrinter(QString*) override
    {
        return PrinterChoice{QStringLiteral("bench"), QPageSize(QPageSize::A4)};
    }
    bool Send(const QString&, const QString& pdfPath, const QString&, QString*) override
    {
        bytesSent = QFile(pdfPath).size();
        return true;
    }
};

double TimeHandler(NullSpooler& spooler)
{
    spooler.bytesSent = 0;
    const auto start = Clock::now();
    PrintListing(nullptr, ListingSourceOf(Global::ListKind, Global::Folders(), Global::CurrentClient,
                                          Global::CurrentClientBill, Global::TotalOutstanding,
                                          Global::FileList));
    const double milliseconds = MillisecondsSince(start);
    if (spooler.bytesSent == 0) {
        std::fprintf(stderr, "listing %d was not printed\n", int(Global::ListKind));
        std::exit(1);
    }
    return milliseconds;
}

// The same files read plainly, every name and amount drawn at fixed places.
double TimeFloor(const QString& pdfPath)
{
    const auto start = Clock::now();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(true);
    printer.setResolution(kTwipsPerInch);
    QPainter painter(&printer);
    painter.setFont(PrintFont());
    int line = 0;
    const auto draw = [&](const QString& name, Money amount) {
        if (line == 53) {
            printer.newPage();
            line = 0;
        }
        const int y = 1200 + line * 280;
        painter.drawText(QPointF(1200, y), name);
        painter.drawText(QPointF(5400, y), FormatMoney(amount));
        ++line;
    };
    if (Global::ListKind == ListingKind::ClientCharges) {
        const QByteArray bytes = ReadFile(Global::ClientsPath + Global::CurrentClient + ".dat");
        for (qsizetype at = kClientHeaderBytes; at + kRecordBytes <= bytes.size(); at += kRecordBytes)
            draw(QString::fromLatin1(bytes.constData() + at, kRecordNameBytes).trimmed(),
                 DecodeMoney(bytes, int(at + kRecordNameBytes + kMoneyBytes)));
    } else {
        for (const QString& name : QDir(Global::ClientsPath).entryList(QDir::Files, QDir::NoSort))
            draw(name.chopped(4), DecodeMoney(ReadFile(Global::ClientsPath + name, 8)));
    }
    painter.end();
    return MillisecondsSince(start);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    QTemporaryDir dir;
    const QString accounts = MakeListingOffice(dir.path() + QStringLiteral("/"));

    auto owned = std::make_unique<NullSpooler>();
    NullSpooler& spooler = *owned;
    InstallPrintSpooler(std::move(owned));
    const QString floorPdf = dir.filePath(QStringLiteral("floor.pdf"));

    RunListingCases(
        runs, "print ms", accounts,
        [](const ListingCase& c) {
            Global::ListKind = static_cast<ListingKind>(c.kind);
            if (c.kind != 0)
                Global::FileList = FileListOf(Global::ClientsPath);
        },
        [&](const ListingCase&) { return TimeFloor(floorPdf); },
        [&](const ListingCase&) { return TimeHandler(spooler); });
    InstallPrintSpooler(nullptr);
    return 0;
}
