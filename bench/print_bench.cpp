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
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

using Clock = std::chrono::steady_clock;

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

QByteArray ReadFile(const QString& path, qint64 count = -1)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return count < 0 ? file.readAll() : file.read(count);
}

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
    PrintCurrentListing(nullptr);
    const double milliseconds = MillisecondsSince(start);
    if (spooler.bytesSent == 0) {
        std::fprintf(stderr, "listing %d was not printed\n", Global::ListKind);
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
    if (Global::ListKind == 0) {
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

struct Case {
    const char* label;
    qint16 kind;
    QString client;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    QTemporaryDir dir;
    Global::DataPath = dir.path() + QStringLiteral("/");
    Global::ClientsPath = Global::DataPath + QStringLiteral("Clients/");
    Global::StaffPath = Global::DataPath + QStringLiteral("Staff/");
    QDir().mkpath(Global::ClientsPath);
    QDir().mkpath(Global::StaffPath);

    // The two accounts live in a folder of their own, so that the totals
    // listing reads exactly 10,000 clients.
    const QString accounts = Global::DataPath + QStringLiteral("Accounts/");
    QDir().mkpath(accounts);
    WriteAccount(accounts + QStringLiteral("Ten Thousand.dat"), 10000);
    WriteAccount(accounts + QStringLiteral("Hundred Thousand.dat"), 100000);
    for (int i = 0; i < 10000; ++i)
        WriteFile(Global::ClientsPath + QStringLiteral("Client %1.dat").arg(i, 5, 10, QChar('0')),
                  EncodeMoney(Money::FromUnits(qint64(i) * 100)));
    Global::TotalOutstanding = Money::FromUnits(4999500000);

    auto owned = std::make_unique<NullSpooler>();
    NullSpooler& spooler = *owned;
    InstallPrintSpooler(std::move(owned));
    const QString floorPdf = dir.filePath(QStringLiteral("floor.pdf"));

    const Case cases[] = {
        {"client listing, 10,000 records ", 0, QStringLiteral("Ten Thousand")},
        {"client listing, 100,000 records", 0, QStringLiteral("Hundred Thousand")},
        {"totals listing, 10,000 clients ", 2, QString()},
    };
    std::printf("%-34s %12s %12s %7s\n", "case (best of runs)", "print ms", "floor ms", "ratio");
    double clientTimes[2] = {0, 0};
    int at = 0;
    for (const Case& c : cases) {
        const QString clientsPath = Global::ClientsPath;
        Global::ListKind = c.kind;
        if (c.kind == 0) {
            Global::ClientsPath = accounts;
            Global::CurrentClient = c.client;
        } else {
            Global::FileList = FileListOf(Global::ClientsPath);
        }
        double print = std::numeric_limits<double>::max();
        double floor = std::numeric_limits<double>::max();
        for (int run = 0; run < runs; ++run) {
            floor = std::min(floor, TimeFloor(floorPdf));
            print = std::min(print, TimeHandler(spooler));
        }
        Global::ClientsPath = clientsPath;
        std::printf("%-34s %12.1f %12.1f %7.2f\n", c.label, print, floor, print / floor);
        if (c.kind == 0)
            clientTimes[at++] = print;
    }
    std::printf("100,000 records against 10,000: %.1fx the time\n", clientTimes[1] / clientTimes[0]);
    InstallPrintSpooler(nullptr);
    return 0;
}
