/*
 * Prints a listing on the default printer. It asks the current spooler for the default printer and
 * its paper, draws the pages into a PDF in a temporary folder, and sends that file as one job only
 * when the drawing finished with at least one page. PrintedListingOf turns a ListingSource into a
 * PrintedListing whose reader reads the files again. ExpectedItems estimates the item count for
 * the progress dialog. A missing printer, folder, failed write or refused job each shows a warning
 * and returns; a cancel or a data-file error returns without sending anything.
 */
#include "listings/print_listing.h"

#include "core/values/data_name.h"
#include "core/values/layouts.h"
#include "widgets/guarded.h"
#include "widgets/message_box.h"
#include "listings/print_messages.h"
#include "listings/print_progress.h"
#include "listings/print_spooler.h"

#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

// How many items the source will give, as far as can be known before reading:
// for the page count of the progress dialog only.
qint64 ExpectedItems(const ListingSource& source)
{
    if (source.kind == ListingKind::ClientCharges) {
        // The record count comes from the file size. With header H and record size R, a file of H
        // + 3R plus a partial record gives 3, and a file shorter than the header gives 0 through
        // the max.
        const qint64 length = QFileInfo(source.accountFile).size();
        return std::max<qint64>(0, (length - kClientHeaderBytes) / kRecordBytes);
    }
    qint64 count = 0;
    for (const QString& fileName : source.fileList) {
        // Only file names for which DisplayNameOf yields a value are counted.
        if (DisplayNameOf(fileName))
            ++count;
    }
    return count;
}

} // namespace

PrintedListing PrintedListingOf(const ListingSource& source)
{
    PrintedListing listing;
    if (source.kind == ListingKind::ClientCharges) {
        listing.heading = source.clientName;
        // The path, folder and names are captured by value, so the reader does not depend on
        // `source` once it has been built.
        listing.readItems = [path = source.accountFile](const ListingItemSink& sink) {
            return ReadClientCharges(path, sink);
        };
    } else {
        listing.readItems = [folder = source.folder,
                             names = source.fileList](const ListingItemSink& sink) {
            return ReadFolderAmounts(folder, names, sink);
        };
    }
    listing.total = source.total;
    return listing;
}

void PrintListing(QWidget* window, const ListingSource& source, const QString& title)
{
    const QString jobTitle = title.trimmed();
    PrintSpooler& spooler = CurrentPrintSpooler();

    QString problem;
    const std::optional<PrinterChoice> printer = spooler.DefaultPrinter(&problem);
    if (!printer) {
        ShowMessage(NoPrinterMessage(problem), QMessageBox::Warning);
        return;
    }

    // The pages wait here until they are whole; the folder goes with them.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        ShowMessage(PrinterFailedMessage(printer->name,
                                         QStringLiteral("no temporary folder for its pages (%1)")
                                             .arg(folder.errorString())),
                    QMessageBox::Warning);
        return;
    }
    const QString pdfPath = folder.filePath(QStringLiteral("listing.pdf"));
    QPrinter pages(QPrinter::HighResolution);
    // The PDF uses the paper that DefaultPrinter reported for the chosen printer.
    SetPdfOutput(pages, pdfPath, printer->pageSize, jobTitle);

    const PrintedListing listing = PrintedListingOf(source);
    std::optional<int> pagesDrawn;
    bool cancelled = false;
    // A false result from Guarded is taken as the print being abandoned, and nothing is sent.
    const bool read = Guarded([&] {
        try {
            // Gone before a message about a data file is shown.
            const int pageCount = PageCountFor(ExpectedItems(source), listing.heading.has_value(),
                                               listing.total.has_value(), MetricsOf(pages));
            PrintProgress progress(window, pageCount, title);
            // After Cancel, OnPage returns false, which stops DrawListing with nullopt.
            pagesDrawn =
                DrawListing(pages, listing, [&](int page) { return progress.OnPage(page); });
            cancelled = progress.Cancelled();
        } catch (DataFileError& error) {
            // Printing changes no file: what the user needs to hear is that
            // nothing reached the printer.
            error.SetOutcome(kNothingPrintedOutcome);
            throw;
        }
    });
    // Cancel is checked before the missing page count, so a cancel is never reported as a write
    // failure.
    if (!read || cancelled)
        return;
    if (!pagesDrawn) {
        ShowMessage(PrinterFailedMessage(printer->name,
                                         QStringLiteral("its pages cannot be written to %1")
                                             .arg(pdfPath)),
                    QMessageBox::Warning);
        return;
    }
    // Zero pages means there was no heading, item or total to draw, so nothing is sent and nothing
    // is shown.
    if (*pagesDrawn == 0)
        return;
    QString reason;
    // The file is sent while `folder` still exists; the PDF is deleted when this function returns.
    if (!spooler.Send(printer->name, pdfPath, jobTitle, &reason))
        ShowMessage(PrinterFailedMessage(printer->name, reason), QMessageBox::Warning);
}
