/*
 * Provides the CUPS-backed PrintSpooler and one replaceable instance for the whole program.
 * Installed keeps it in a function-local static created on first use. CurrentPrintSpooler returns
 * that instance, and InstallPrintSpooler swaps in another and returns the one it replaced.
 */
#include "listings/print_spooler.h"

#include <QFile>
#include <QPrinterInfo>

#include <cups/cups.h>

namespace {

class CupsSpooler : public PrintSpooler {
public:
    std::optional<PrinterChoice> DefaultPrinter(QString* problem) override
    {
        // The user's default: LPDEST or PRINTER, then lpoptions, then the server's.
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
        if (!dest) {
            *problem = QString::fromUtf8(cupsLastErrorString());
            // If CUPS reports no error, or an empty message, the missing destination is taken to
            // mean none is set up.
            if (cupsLastError() == IPP_STATUS_OK || problem->isEmpty())
                *problem = QStringLiteral("no printer is set up");
            return std::nullopt;
        }
        PrinterChoice choice;
        choice.name = QString::fromUtf8(dest->name);
        // The name is copied into a QString before `dest` is freed.
        cupsFreeDests(1, dest);
        choice.pageSize = QPrinterInfo::printerInfo(choice.name).defaultPageSize();
        if (!choice.pageSize.isValid())
            choice.pageSize = QPageSize(QPageSize::A4);
        return choice;
    }

    bool Send(const QString& printer, const QString& pdfPath, const QString& title,
              QString* reason) override
    {
        const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(),
                                       QFile::encodeName(pdfPath).constData(),
                                       title.toUtf8().constData(), 0, nullptr);
        // cupsPrintFile2 returns the new job's id, or 0 when the job was not accepted.
        if (job == 0) {
            *reason = QString::fromUtf8(cupsLastErrorString());
            return false;
        }
        return true;
    }
};

std::unique_ptr<PrintSpooler>& Installed()
{
    static std::unique_ptr<PrintSpooler> spooler = std::make_unique<CupsSpooler>();
    return spooler;
}

} // namespace

PrintSpooler& CurrentPrintSpooler()
{
    return *Installed();
}

std::unique_ptr<PrintSpooler> InstallPrintSpooler(std::unique_ptr<PrintSpooler> spooler)
{
    // A null argument installs a fresh CUPS spooler, so Installed always holds a spooler.
    if (!spooler)
        spooler = std::make_unique<CupsSpooler>();
    // A reference taken earlier from CurrentPrintSpooler points at the spooler that was replaced,
    // and it stays valid only while the returned pointer is kept.
    std::swap(spooler, Installed());
    return spooler;
}
