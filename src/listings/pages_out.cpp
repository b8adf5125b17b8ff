/*
 * Turns a request into finished pages with no window. When no printer is named, the pages go to a
 * PDF file at request.pdfPath; otherwise they go into a temporary PDF that the current spooler
 * sends as one job. Both paths use DrawInto, which sets up a high-resolution PDF QPrinter on the
 * paper PaperOf picks and draws the listing the caller has already read. Every failure comes back
 * as a sentence, and an empty string means the pages were made.
 */
#include "listings/pages_out.h"

#include "listings/print_messages.h"
#include "listings/print_pages.h"
#include "listings/print_spooler.h"

#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

// The paper Print would use for `printer` ("" for the default printer).
QPageSize UsualPaper(const QString& printer)
{
    // A default-constructed QPageSize is invalid, so if neither lookup gives a valid size, A4 is
    // used.
    QPageSize size;
    if (printer.isEmpty()) {
        QString problem;
        // If there is no default printer, `problem` is dropped here and the paper falls back to
        // A4.
        if (const std::optional<PrinterChoice> choice = CurrentPrintSpooler().DefaultPrinter(&problem))
            size = choice->pageSize;
    } else {
        size = QPrinterInfo::printerInfo(printer).defaultPageSize();
    }
    return size.isValid() ? size : QPageSize(QPageSize::A4);
}

// Only Usual asks the printer for its paper; A4 and Letter ignore `request.printer`.
QPageSize PaperOf(const PagesRequest& request)
{
    switch (request.paper) {
    case PrintPaper::A4:
        return QPageSize(QPageSize::A4);
    case PrintPaper::Letter:
        return QPageSize(QPageSize::Letter);
    case PrintPaper::Usual:
        break;
    }
    return UsualPaper(request.printer);
}

PrintedListing PrintedFrom(const ListingPages& pages)
{
    PrintedListing listing;
    listing.heading = pages.heading;
    listing.total = pages.total;
    // The reader captures `pages` by reference, so the result must not outlive it; DrawInto uses
    // it only inside the DrawListing call. The reader returns the number of items it gave.
    listing.readItems = [&pages](const ListingItemSink& sink) {
        for (const ListingItem& item : pages.items)
            sink(item);
        return static_cast<qint64>(pages.items.size());
    };
    return listing;
}

// Draws the pages into the PDF file `path`; "" when whole.
QString DrawInto(const QString& path, const PagesRequest& request)
{
    QPrinter printer(QPrinter::HighResolution);
    SetPdfOutput(printer, path, PaperOf(request), request.title);
    // `request.listing` is dereferenced here, so it must be set.
    const std::optional<int> pages = DrawListing(printer, PrintedFrom(*request.listing));
    if (!pages)
        return QStringLiteral("its pages cannot be written to \"%1\"").arg(path);
    // Zero pages counts as a failure, so an empty listing makes no file and sends no job.
    if (*pages == 0)
        return QStringLiteral("the listing is empty, so there are no pages to make");
    return QString();
}

// A new file takes the permissions the user's mask leaves, as any file made
// by a program would; the hidden file it is written as is private.
void GiveUsualPermissions(const QString& path)
{
    // The umask can only be read by setting it, so it is set to 0 and then restored at once. With
    // a mask of 022, the file gets mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(path).constData(), 0666 & ~mask);
}

QString WriteFile(const PagesRequest& request)
{
    const QFileInfo target(request.pdfPath);
    const QString cannot = QStringLiteral("The file \"%1\" cannot be written: %2.").arg(request.pdfPath);
    // The hidden name is in the target's own folder, so the rename stays within one file system.
    // For "/out/list.pdf" it is "/out/.list.pdf." followed by six characters that QTemporaryFile
    // fills in.
    QTemporaryFile hidden(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                          + QStringLiteral(".XXXXXX"));
    if (!hidden.open())
        return cannot.arg(hidden.errorString());
    // The file is closed so that QPrinter can write the path itself. It stays on disk, and the
    // destructor removes it while auto-remove is on.
    hidden.close();
    const QString drawn = DrawInto(hidden.fileName(), request);
    if (!drawn.isEmpty())
        return cannot.arg(drawn);
    GiveUsualPermissions(hidden.fileName());
    // The rename replaces any file already at the target in one step. On failure, the destructor
    // removes the hidden file and leaves the target as it was.
    if (std::rename(QFile::encodeName(hidden.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData())
        != 0)
        return cannot.arg(QString::fromLocal8Bit(std::strerror(errno)));
    // After the rename, the hidden name no longer exists, so the destructor must not try to remove
    // it.
    hidden.setAutoRemove(false);
    return QString();
}

QString SendToPrinter(const PagesRequest& request)
{
    // The listing window's sentence, on one line.
    const auto cannot = [&](const QString& reason) {
        // The blank line before the outcome sentence, "\r\n\r\n", becomes a single space.
        return PrinterFailedMessage(request.printer, reason)
            .replace(QStringLiteral("\r\n\r\n"), QStringLiteral(" "));
    };
    // The folder and its PDF are deleted when `folder` goes out of scope, which happens after Send
    // returns.
    QTemporaryDir folder;
    if (!folder.isValid())
        return cannot(QStringLiteral("no temporary folder for its pages (%1)").arg(folder.errorString()));
    const QString path = folder.filePath(QStringLiteral("listing.pdf"));
    const QString drawn = DrawInto(path, request);
    if (!drawn.isEmpty())
        return cannot(drawn);
    QString reason;
    if (!CurrentPrintSpooler().Send(request.printer, path, request.title, &reason))
        return cannot(reason);
    return QString();
}

} // namespace

QString MakePages(const PagesRequest& request)
{
    // An empty printer name means file output; it does not mean the default printer.
    return request.printer.isEmpty() ? WriteFile(request) : SendToPrinter(request);
}
