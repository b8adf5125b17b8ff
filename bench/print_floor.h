#pragma once
// The floor of the printing benchmarks: a listing's layout drawn with a bare
// painter on a PDF printer (names at X 1200, amounts measured in the print
// font and ending at X 6000, lines one line of the font apart from Y 1000, a
// new page after an item once Y has passed the page height less 1200), with
// none of the program's printing code; and a PDF file's page count, to check
// that the floor and the program made the same pages.

#include <QByteArray>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QString>

#include <cstdint>
#include <optional>

// The pages of a PDF file: its page objects.
int PdfPages(const QByteArray& pdf);

class FloorPages {
public:
    explicit FloorPages(const QString& pdfPath);

    void Heading(const QString& name);
    void Item(const QString& name, std::int64_t units);
    // The total line, and the end of the drawing.
    void Total(std::int64_t units);

private:
    QPrinter printer_;
    QPainter painter_;
    std::optional<QFontMetricsF> metrics_;
    qreal limit_ = 0;
    qreal y_ = 1000;
    bool breakWaiting_ = false;
};
