#include "listings/print_pages.h"

#include "widgets/controls.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

namespace {

// Leaves the item reader (which closes its file on the way out) when the
// drawing cannot go on.
struct DrawingStopped {};

// The stored name field of a charge record is padded with blanks; the printed
// name is not.
QString WithoutTrailingBlanks(const QString& name)
{
    qsizetype end = name.size();
    while (end > 0 && name.at(end - 1) == QLatin1Char(' '))
        --end;
    return name.left(end);
}

// The painter of one printed listing. The printer is begun only when the
// first line is drawn, and a page break waits for the next line, so that an
// empty listing makes no page and a break after the last line adds none.
class PageWriter {
public:
    PageWriter(QPrinter& printer, const PrintMetrics& metrics,
               const std::function<bool(int)>& onPage)
        : printer_(printer), metrics_(metrics), onPage_(onPage)
    {
    }

    // Left-aligned at X.
    bool DrawAt(qreal x, qreal y, const QString& text)
    {
        if (!BeginLine())
            return false;
        painter_.drawText(QPointF(x, y + metrics_.ascent), text);
        return true;
    }

    // Ending at X: the start is X less the printed width of the text.
    bool DrawEndingAt(qreal right, qreal y, const QString& text)
    {
        if (!BeginLine())
            return false;
        const qreal width = fontMetrics_->horizontalAdvance(text);
        painter_.drawText(QPointF(right - width, y + metrics_.ascent), text);
        return true;
    }

    void BreakPage() { pageBreakWaiting_ = true; }

    int Pages() const { return pages_; }

    // False when the drawing was stopped.
    bool End()
    {
        if (painter_.isActive())
            return painter_.end();
        return true;
    }

private:
    bool BeginLine()
    {
        if (!painter_.isActive()) {
            if (pages_ > 0 || !painter_.begin(&printer_))
                return false;
            painter_.setFont(PrintFont());
            // Measured once: the font and the device stay the same to the end.
            fontMetrics_.emplace(painter_.font(), &printer_);
            return Begun();
        }
        if (pageBreakWaiting_) {
            pageBreakWaiting_ = false;
            if (!printer_.newPage())
                return false;
            return Begun();
        }
        return true;
    }

    bool Begun()
    {
        ++pages_;
        return !onPage_ || onPage_(pages_);
    }

    QPrinter& printer_;
    PrintMetrics metrics_;
    const std::function<bool(int)>& onPage_;
    QPainter painter_;
    std::optional<QFontMetricsF> fontMetrics_;
    int pages_ = 0;
    bool pageBreakWaiting_ = false;
};

} // namespace

QFont PrintFont()
{
    QFont font = ProgramFont();
    font.setPointSizeF(12);
    return font;
}

void PreparePrinter(QPrinter& printer)
{
    printer.setFullPage(true);
    printer.setResolution(kTwipsPerInch);
    printer.setPageOrientation(QPageLayout::Portrait);
}

void SetPdfOutput(QPrinter& printer, const QString& path, const QPageSize& pageSize,
                  const QString& title)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(pageSize);
    printer.setDocName(title);
    printer.setCreator(title);
    PreparePrinter(printer);
}

PrintMetrics MetricsOf(QPrinter& printer)
{
    const QFontMetricsF font(PrintFont(), &printer);
    PrintMetrics metrics;
    metrics.pageHeight = printer.height();
    metrics.lineHeight = font.lineSpacing();
    metrics.ascent = font.ascent();
    return metrics;
}

PageCursor::PageCursor(const PrintMetrics& metrics)
    : limit_(metrics.pageHeight - kPrintBottomMargin), lineHeight_(metrics.lineHeight)
{
}

bool PageCursor::AfterItem()
{
    y_ = qRound(y_) + lineHeight_;
    if (y_ > limit_) {
        ++page_;
        y_ = kPrintFirstLineY;
        return true;
    }
    return false;
}

int PageCountFor(qint64 items, bool heading, bool total, const PrintMetrics& metrics)
{
    if (items == 0 && !heading && !total)
        return 0;
    PageCursor cursor(metrics);
    bool lastBrokePage = false;
    for (qint64 i = 0; i < items; ++i)
        lastBrokePage = cursor.AfterItem();
    return cursor.Page() - (lastBrokePage && !total ? 1 : 0);
}

std::optional<int> DrawListing(QPrinter& printer, const PrintedListing& listing,
                               const std::function<bool(int page)>& onPage)
{
    PreparePrinter(printer);
    const PrintMetrics metrics = MetricsOf(printer);
    PageCursor cursor(metrics);
    PageWriter writer(printer, metrics, onPage);
    bool drawing = true;

    if (listing.heading) {
        drawing = writer.DrawAt(kPrintNameX, cursor.Y(), OneLineText(*listing.heading));
        cursor.SkipLines(2);
    }
    if (drawing && listing.readItems) {
        try {
            listing.readItems([&](const ListingItem& item) {
                const qreal y = cursor.Y();
                if (!writer.DrawAt(kPrintNameX, y,
                                   OneLineText(WithoutTrailingBlanks(item.name)))
                    || !writer.DrawEndingAt(kPrintAmountRightX, qRound(y),
                                            FormatMoney(item.amount)))
                    throw DrawingStopped();
                if (cursor.AfterItem())
                    writer.BreakPage();
            });
        } catch (const DrawingStopped&) {
            drawing = false;
        }
    }
    if (drawing && listing.total)
        drawing = writer.DrawEndingAt(kPrintAmountRightX, cursor.Y(),
                                      kTotalWord + FormatMoney(*listing.total));
    const bool ended = writer.End();
    if (!drawing || !ended)
        return std::nullopt;
    return writer.Pages();
}
