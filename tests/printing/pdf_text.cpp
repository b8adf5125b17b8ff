/*
 * Runs poppler's pdftotext with -bbox on a PDF file, reads its XML output page by page, and turns
 * each word's box from points into twips. At each page's end, LinesOf sorts that page's words top
 * to bottom, groups those with nearly the same top into lines, and orders each line left to right.
 * PdfLineTexts then flattens all pages' lines into their joined texts.
 */
#include "pdf_text.h"

#include <QProcess>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwipsPerPoint = 20.0;

struct Word {
    double xMin, yMin, xMax;
    QString text;
};

// A missing attribute reads as 0; for example xMin="60" points gives 1200 twips.
double Attribute(const QXmlStreamReader& xml, const char* name)
{
    return xml.attributes().value(QLatin1String(name)).toDouble() * kTwipsPerPoint;
}

QList<PdfLine> LinesOf(QList<Word> words)
{
    // Stable sorts keep pdftotext's own order for words with equal tops or lefts.
    std::stable_sort(words.begin(), words.end(),
                     [](const Word& a, const Word& b) { return a.yMin < b.yMin; });
    // Words whose tops lie within the tolerance of a line's first word share it.
    QList<QList<Word>> grouped;
    for (const Word& word : words) {
        // Each word is compared with its line's first word, not the latest one, so small steps
        // cannot chain a line downwards: tops 100, 101.5 and 103 give two lines, since 103 is 3
        // twips from 100.
        if (grouped.isEmpty() || std::abs(grouped.last().first().yMin - word.yMin) > kTwipTolerance)
            grouped.append(QList<Word>());
        grouped.last().append(word);
    }
    QList<PdfLine> lines;
    for (QList<Word>& group : grouped) {
        std::stable_sort(group.begin(), group.end(),
                         [](const Word& a, const Word& b) { return a.xMin < b.xMin; });
        // The line's top is the least top among its words; its right is the greatest xMax, raised
        // from 0.
        PdfLine line;
        line.top = group.first().yMin;
        line.left = group.first().xMin;
        for (const Word& word : group) {
            line.words.append(word.text);
            line.top = std::min(line.top, word.yMin);
            line.right = std::max(line.right, word.xMax);
        }
        lines.append(line);
    }
    return lines;
}

} // namespace

QList<PdfPage> ReadPdfPages(const QString& path, QString* error)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                     QStringLiteral("-")});
    // A timeout, a program that cannot start and a non-zero exit all count as failure and give no
    // pages.
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("pdftotext failed: ") + pdftotext.errorString()
                     + QString::fromLocal8Bit(pdftotext.readAllStandardError());
        return {};
    }
    // A glyph without text can come out as a control character, which XML
    // does not allow; it reads as '?'.
    QByteArray output = pdftotext.readAllStandardOutput();
    for (char& ch : output) {
        if (static_cast<unsigned char>(ch) < 0x20 && ch != '\n' && ch != '\r' && ch != '\t')
            ch = '?';
    }
    QXmlStreamReader xml(output);
    QList<PdfPage> pages;
    QList<Word> words;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("page")) {
            PdfPage page;
            page.width = Attribute(xml, "width");
            page.height = Attribute(xml, "height");
            pages.append(page);
            // Words are cleared at each page start, so each page's lines hold only its own words.
            words.clear();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("word")) {
            Word word{Attribute(xml, "xMin"), Attribute(xml, "yMin"), Attribute(xml, "xMax"), {}};
            // The font's ligatures (ffi, fl) come back as one character each.
            word.text = xml.readElementText().normalized(QString::NormalizationForm_KC);
            words.append(word);
        } else if (xml.isEndElement() && xml.name() == QLatin1String("page")) {
            pages.last().lines = LinesOf(words);
        }
    }
    if (xml.hasError()) {
        if (error)
            *error = QStringLiteral("%1 at line %2 of pdftotext's output for %3")
                         .arg(xml.errorString()).arg(xml.lineNumber()).arg(path);
        return {};
    }
    return pages;
}

QStringList PdfLineTexts(const QList<PdfPage>& pages)
{
    QStringList texts;
    for (const PdfPage& page : pages) {
        for (const PdfLine& line : page.lines)
            texts.append(line.Text());
    }
    return texts;
}
