#pragma once
// The printed form of a listing: names on the left, amounts right-aligned on
// one edge, in a proportional font, laid out in twips (1440 to the inch on
// paper) from the top-left corner of the sheet. Drawing goes to any QPrinter,
// so the program prints on the default printer and the tests on a PDF file.
//
// Layout: the desktop's sans-serif at 12 points, portrait; names and the
// heading start at X 1200, amounts and the total line end at X 6000; every page
// starts at Y 1000 and each line is one line of the font below the last. After
// each item, when Y has passed the page height less 1200, the next item starts
// a new page. The total line follows the last item with no check of its own.
// Only the client listing carries a heading (the client's name and an empty
// line), on its first page alone. No footer, no page number; lines are
// neither wrapped nor cut.

#include "core/reading/listing.h"
#include "core/values/money.h"

#include <QString>
#include <functional>
#include <optional>

class QFont;
class QPageSize;
class QPrinter;

inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kPrintNameX = 1200;
inline constexpr int kPrintAmountRightX = 6000;
inline constexpr int kPrintFirstLineY = 1000;
inline constexpr int kPrintBottomMargin = 1200;

// One listing as printing reads it again from its sources.
struct PrintedListing {
    std::optional<QString> heading; // the client listing's client name
    // Hands every item to the sink in listing order. It may throw
    // DataFileError; whatever it throws leaves DrawListing unfinished.
    std::function<qint64(const ListingItemSink&)> readItems;
    std::optional<Money> total;
};

// The printer font: the desktop's default sans-serif at 12 points.
QFont PrintFont();

// Sets the printer to the layout above: the whole sheet as the page, portrait,
// 1440 dots to the inch, so that one dot is one twip. The caller sets the
// output and the page size.
void PreparePrinter(QPrinter& printer);

// Sets the printer to write the pages to the PDF file `path` on `pageSize`,
// named `title`, and prepares it: how every printed listing is drawn before
// it goes anywhere.
void SetPdfOutput(QPrinter& printer, const QString& path, const QPageSize& pageSize,
                  const QString& title);

// Sizes in twips on a prepared printer.
struct PrintMetrics {
    int pageHeight = 0; // the whole sheet, in whole twips
    qreal lineHeight = 0;
    qreal ascent = 0;
};
PrintMetrics MetricsOf(QPrinter& printer);

// Where the next line goes. Y is in twips, fractional like the printer's
// current position; an item's line stands at its Y rounded to whole twips.
class PageCursor {
public:
    explicit PageCursor(const PrintMetrics& metrics);

    qreal Y() const { return y_; }
    int Page() const { return page_; }
    void SkipLines(int count) { y_ += count * lineHeight_; }
    // After an item at Y: the next line, then the page check. True when the
    // check began a new page (which stays empty unless something follows).
    bool AfterItem();

private:
    qreal limit_;
    qreal lineHeight_;
    qreal y_ = kPrintFirstLineY;
    int page_ = 1;
};

// The pages that a listing of `items` items fills (with the two heading lines
// first when `heading`), as DrawListing lays them out.
int PageCountFor(qint64 items, bool heading, bool total, const PrintMetrics& metrics);

// Prepares the printer and draws the listing, reading its items as it goes.
// `onPage` hears of each page as it is begun (1, 2, ...) and stops the drawing
// by returning false. Returns the number of pages drawn: 0 when there was
// nothing to draw (the printer was then never begun), nullopt when the printer
// could not begin or the drawing was stopped. When the items throw, the
// exception passes through. Whenever the result is not a page count above
// 0, the output is incomplete and must be thrown away.
std::optional<int> DrawListing(QPrinter& printer, const PrintedListing& listing,
                               const std::function<bool(int page)>& onPage = {});
