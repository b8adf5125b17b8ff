// The printed pages of each listing, read back from a PDF: the text in the
// order of the listing box, names at X 1200, amounts ending at X 6000, the
// first line at Y 1000, one font line per line, and the page breaks.

#include "core/disk/data_file.h"
#include "core/values/global.h"
#include "print_fixture.h"

#include "support/test_registry.h"

#include <QtTest>
#include <cmath>

namespace {

struct Place {
    int page;
    double top;
};

// Where each line of a listing stands by the layout rule: the heading and an
// empty line first when there is one, then each item one font line below the
// last (from its Y rounded to whole twips), a new page at Y 1000 when an item
// leaves Y beyond the page height less 1200, and the total line where the
// last item left off.
QList<Place> ExpectedPlaces(bool heading, int items, bool total, double lineHeight,
                            double pageHeight)
{
    QList<Place> places;
    int page = 1;
    double y = 1000;
    if (heading) {
        places.append({page, y});
        y += 2 * lineHeight;
    }
    for (int i = 0; i < items; ++i) {
        places.append({page, y});
        y = std::round(y) + lineHeight;
        if (y > pageHeight - 1200) {
            ++page;
            y = 1000;
        }
    }
    if (total)
        places.append({page, y});
    return places;
}

// The items that fill exactly `pages` pages: the last of them breaks the page.
int ItemsFilling(int pages, double lineHeight, double pageHeight)
{
    int items = 0;
    for (int page = 1; page <= pages; ++items) {
        if (ExpectedPlaces(false, items + 1, true, lineHeight, pageHeight).last().page > pages)
            return items + 1;
    }
    return items;
}

// Compares every line with its expected text and place.
void CheckLines(const QList<PdfPage>& pages, const QStringList& texts, const QList<Place>& places,
                bool heading, bool total)
{
    int index = 0;
    for (int p = 0; p < pages.size(); ++p) {
        for (const PdfLine& line : pages[p].lines) {
            QVERIFY2(index < texts.size(), qPrintable("extra line " + line.Text()));
            const QString where = QStringLiteral("line %1 \"%2\"").arg(index + 1).arg(line.Text());
            QCOMPARE(line.Text(), texts[index]);
            QVERIFY2(places[index].page == p + 1,
                     qPrintable(where + QStringLiteral(" on page %1").arg(p + 1)));
            QVERIFY2(std::abs(line.top - places[index].top) <= kTwipTolerance,
                     qPrintable(where + QStringLiteral(" at Y %1, expected %2")
                                            .arg(line.top).arg(places[index].top)));
            const bool isHeading = heading && index == 0;
            const bool isTotal = total && index == texts.size() - 1;
            if (!isTotal)
                QVERIFY2(std::abs(line.left - 1200) <= kTwipTolerance,
                         qPrintable(where + QStringLiteral(" starts at X %1").arg(line.left)));
            if (!isHeading)
                QVERIFY2(std::abs(line.right - 6000) <= kTwipTolerance,
                         qPrintable(where + QStringLiteral(" ends at X %1").arg(line.right)));
            ++index;
        }
    }
    QCOMPARE(index, texts.size());
}

} // namespace

class PrintPagesTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { CloseAllSlots(); }

    void eachKind_data()
    {
        QTest::addColumn<int>("scenario");
        QTest::addColumn<QStringList>("texts");
        // The client listing's total is the bill held in memory and the totals
        // listing's the total outstanding, not sums of the items.
        QTest::newRow("client charges") << 0 << QStringList{"Smith Hardware", "Office 45.00",
                                                              "J Brown 12.50", "Total 70.00"};
        QTest::newRow("client with no records") << 1 << QStringList{"Acme Ltd", "Total 0.00"};
        QTest::newRow("charge rates")
            << 2 << QStringList{"J Brown 35.50", "Office 1.25", "Office 60.00"};
        QTest::newRow("client totals")
            << 3 << QStringList{"Acme Ltd 1234.50", "Smith Hardware 57.50", "zeta -3.25",
                                 "Total 9999.99"};
        QTest::newRow("totals of no clients") << 4 << QStringList{"Total 0.00"};
    }
    void eachKind()
    {
        QFETCH(int, scenario);
        QFETCH(QStringList, texts);
        PrintData data;
        switch (scenario) {
        case 0:
            data.Client("Smith Hardware", 5750, {{"Office", 4500}, {"J Brown", 1250}});
            data.ListingOpened(0, "Smith Hardware", 7000);
            break;
        case 1:
            data.ListingOpened(0, "Acme Ltd", 0); // no file: opened empty
            break;
        case 2:
            data.Rate("Office", 6000);
            data.Rate("J Brown", 3550);
            WriteFileBytes(data.home.StaffPath() + "Office.bak", EncodeRateFile({Cents(125)}));
            data.ListingOpened(1);
            break;
        case 3:
            data.Client("Smith Hardware", 5750);
            data.Client("Acme Ltd", 123450);
            data.Client("zeta", -325);
            data.ListingOpened(2, {}, 0, 999999);
            break;
        case 4:
            data.ListingOpened(2, {}, 0, 0);
            break;
        }
        const bool heading = Global::ListKind == ListingKind::ClientCharges;
        const bool total = Global::ListKind != ListingKind::ChargeRates;
        const PrintedPdf pdf = PrintToPdf();
        QVERIFY(pdf.fileMade);
        QCOMPARE(pdf.pages, std::optional<int>(1));
        QCOMPARE(pdf.read.size(), 1);
        const int items = texts.size() - (heading ? 1 : 0) - (total ? 1 : 0);
        CheckLines(pdf.read, texts,
                   ExpectedPlaces(heading, items, total, ExpectedLineHeight(),
                                  pdf.read[0].height),
                   heading, total);
    }

    void pageBreaks_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("pageSize"); // QPageSize::PageSizeId
        QTest::addColumn<int>("fullPages");
        QTest::addColumn<int>("extraItems");
        QTest::newRow("totals over two pages") << 2 << int(QPageSize::A4) << 1 << 5;
        // The last item breaks the page: the total line opens the next one at Y 1000.
        QTest::newRow("total alone on its page") << 2 << int(QPageSize::A4) << 1 << 0;
        // The page height is the printer's paper.
        QTest::newRow("letter paper") << 2 << int(QPageSize::Letter) << 1 << 0;
        QTest::newRow("client charges over three pages") << 0 << int(QPageSize::A4) << 2 << 3;
        // No total: a break after the last item adds no empty page.
        QTest::newRow("rates filling two pages") << 1 << int(QPageSize::A4) << 2 << 0;
    }
    void pageBreaks()
    {
        QFETCH(int, kind);
        QFETCH(int, pageSize);
        QFETCH(int, fullPages);
        QFETCH(int, extraItems);
        const QPageSize paper(static_cast<QPageSize::PageSizeId>(pageSize));
        const double pageHeight = paper.sizePoints().height() * 20.0;
        const double lineHeight = ExpectedLineHeight();
        const bool heading = kind == 0;
        const bool total = kind != 1;
        // The heading's two lines move the first page's break by two items.
        const int items = ItemsFilling(fullPages, lineHeight, pageHeight) + extraItems
                          - (heading ? 2 : 0);

        PrintData data;
        QStringList texts;
        if (heading)
            texts.append("Long Client");
        std::vector<Charge> charges;
        for (int i = 1; i <= items; ++i) {
            const QString name = QStringLiteral("Name %1").arg(i, 4, 10, QLatin1Char('0'));
            const qint64 cents = 100 * i + 7;
            texts.append(name + " " + FormatMoney(Cents(cents)));
            if (kind == 0)
                charges.push_back({name, cents});
            else if (kind == 1)
                data.Rate(name, cents);
            else
                data.Client(name, cents);
        }
        if (kind == 0)
            data.Client("Long Client", 4200, charges);
        data.ListingOpened(kind, "Long Client", 4200, 4200);
        if (total)
            texts.append("Total 42.00");

        const QList<Place> places = ExpectedPlaces(heading, items, total, lineHeight, pageHeight);
        const PrintedPdf pdf = PrintToPdf(paper);
        QCOMPARE(pdf.pages, std::optional<int>(places.last().page));
        QCOMPARE(pdf.read.size(), places.last().page);
        QVERIFY(std::abs(pdf.read[0].height - pageHeight) <= kTwipTolerance);
        CheckLines(pdf.read, texts, places, heading, total);
        if (extraItems == 0 && total) {
            QCOMPARE(pdf.read.last().lines.size(), 1);
            QVERIFY(std::abs(pdf.read.last().lines[0].top - 1000) <= kTwipTolerance);
        }
    }

    // A charge-rate listing of an empty folder draws nothing: no page, no file.
    void nothingToDraw()
    {
        PrintData data;
        data.ListingOpened(1);
        const PrintedPdf pdf = PrintToPdf();
        QCOMPARE(pdf.pages, std::optional<int>(0));
        QVERIFY(!pdf.fileMade);
    }
};

FENDREL_TEST(PrintPagesTest)
#include "print_pages_test.moc"
