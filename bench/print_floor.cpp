/*
 * Draws the benchmark's listing straight onto an A4 PDF printer at 1440 dots per inch, and counts
 * a PDF's pages so they can be checked against the program's. FloorPages keeps the painter, font
 * metrics and running Y between calls, which must come in order: Heading, then each Item, then
 * Total.
 */
#include "print_floor.h"

#include "bench_support.h"

#include <QApplication>

int PdfPages(const QByteArray& pdf)
{
    int pages = 0;
    const QByteArray mark("/Type /Page");
    for (qsizetype at = pdf.indexOf(mark); at >= 0; at = pdf.indexOf(mark, at + 1)) {
        // Page objects carry "/Type /Page" with no 's' after it; "/Type /Pages" marks page-tree
        // nodes and is skipped.
        if (at + mark.size() < pdf.size() && pdf.at(at + mark.size()) != 's')
            ++pages;
    }
    return pages;
}

FloorPages::FloorPages(const QString& pdfPath) : printer_(QPrinter::HighResolution)
{
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setOutputFileName(pdfPath);
    printer_.setPageSize(QPageSize(QPageSize::A4));
    printer_.setFullPage(true);
    printer_.setResolution(1440);
    QFont font = QApplication::font();
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(12);
    painter_.begin(&printer_);
    painter_.setFont(font);
    // The metrics are tied to the printer, so widths come in its dots.
    metrics_.emplace(font, &printer_);
    limit_ = printer_.height() - 1200;
}

void FloorPages::Heading(const QString& name)
{
    painter_.drawText(QPointF(1200, y_ + metrics_->ascent()), name);
    y_ += 2 * metrics_->lineSpacing();
}

void FloorPages::Item(const QString& name, std::int64_t units)
{
    // The break waits for a following item, so a last full page adds no blank one.
    if (breakWaiting_) {
        printer_.newPage();
        breakWaiting_ = false;
    }
    painter_.drawText(QPointF(1200, y_ + metrics_->ascent()), name);
    const QString money = PlainMoneyText(units);
    painter_.drawText(QPointF(6000 - metrics_->horizontalAdvance(money),
                              qRound(y_) + metrics_->ascent()),
                      money);
    y_ = qRound(y_) + metrics_->lineSpacing();
    if (y_ > limit_) {
        breakWaiting_ = true;
        y_ = 1000;
    }
}

void FloorPages::Total(std::int64_t units)
{
    if (breakWaiting_)
        printer_.newPage();
    const QString text = QStringLiteral("Total  ") + PlainMoneyText(units);
    painter_.drawText(QPointF(6000 - metrics_->horizontalAdvance(text), y_ + metrics_->ascent()),
                      text);
    // Ending the painter finishes the PDF; nothing may be drawn after.
    painter_.end();
}
