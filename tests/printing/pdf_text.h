#pragma once
// The text of a PDF file as poppler reads it back (pdftotext -bbox), with each
// word's box in twips from the top-left corner of its sheet, gathered into the
// lines of each page.

#include <QList>
#include <QString>
#include <QStringList>

struct PdfLine {
    double top = 0;   // twips
    double left = 0;  // of the first word
    double right = 0; // of the last word
    QStringList words;

    QString Text() const { return words.join(QLatin1Char(' ')); }
    // An item line: every word but the last is the name, the last the amount.
    QString Name() const { return words.mid(0, words.size() - 1).join(QLatin1Char(' ')); }
    QString Amount() const { return words.isEmpty() ? QString() : words.last(); }
};

struct PdfPage {
    double width = 0;  // twips
    double height = 0; // twips
    QList<PdfLine> lines; // top to bottom
};

// Empty with `error` set when the file cannot be read.
QList<PdfPage> ReadPdfPages(const QString& path, QString* error = nullptr);

// Every line of every page, in order, as "text".
QStringList PdfLineTexts(const QList<PdfPage>& pages);

// Position checks allow a little rounding from the PDF's point units.
inline constexpr double kTwipTolerance = 2.0;
