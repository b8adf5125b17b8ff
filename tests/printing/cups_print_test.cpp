// The end-to-end print: the billing program in its own process presses Print
// with a private CUPS queue (the cups-pdf printer) as its default printer,
// and the PDF that the queue writes holds the listing. Without a default
// printer the program says so and no job reaches the scheduler. fendrel-cli
// prints on a queue it names, and its PDF files take the default printer's
// paper.
//
// Skipped, saying why, where no private scheduler can run: not root, or CUPS
// and cups-pdf not installed.

#include "core/values/layouts.h"
#include "listings/print_listing.h"
#include "listings/print_messages.h"
#include "pdf_text.h"
#include "private_cups.h"
#include "support/file_layouts.h"
#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QDir>
#include <QProcess>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {

struct DriverResult {
    bool ended = false;
    int exitCode = -1;
    QStringList messages;
    bool printed = false;
    QString output;
};

// A data home for the program with two charge rates, Accounts 60.00 and
// J Brown 35.50. The names hold no letters that the font joins into one glyph
// (ff, fi, fl): the queue's PostScript stage keeps such a glyph without its text.
class ProgramHome {
public:
    ProgramHome()
    {
        const QString staff = dir_.filePath(QStringLiteral("Tarvo Software/Quillet/Staff/"));
        QDir().mkpath(staff);
        QDir().mkpath(dir_.filePath(QStringLiteral("runtime")));
        QFile::setPermissions(dir_.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        WriteFileBytes(staff + QStringLiteral("Accounts.dat"),
                       EncodeRateFile({Money::FromWhole(60)}));
        WriteFileBytes(staff + QStringLiteral("J Brown.dat"),
                       EncodeRateFile({Money::FromUnits(355000)}));
    }

    // Runs the program through the charge-rate listing's Print.
    DriverResult PrintRates(QProcessEnvironment environment) const
    {
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir_.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("HOME"), dir_.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess driver;
        driver.setProcessEnvironment(environment);
        driver.start(QCoreApplication::applicationDirPath() + QStringLiteral("/print_driver"),
                     {QStringLiteral("1")});
        DriverResult result;
        result.ended = driver.waitForFinished(120000);
        result.exitCode = driver.exitCode();
        result.output = QString::fromUtf8(driver.readAllStandardOutput());
        for (const QString& line : result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QStringLiteral("message ")))
                result.messages.append(
                    QString::fromUtf8(QByteArray::fromBase64(line.mid(8).toLatin1())));
            else if (line == QStringLiteral("printed"))
                result.printed = true;
        }
        result.output += QString::fromLocal8Bit(driver.readAllStandardError());
        return result;
    }

    // The data folder, for fendrel-cli.
    QString DataFolder() const { return dir_.filePath(QStringLiteral("Tarvo Software/Quillet/")); }

    // Runs fendrel-cli's rates listing on the printer `queue`.
    DriverResult CliPrintRates(const QProcessEnvironment& environment, const QString& queue) const
    {
        return CliRates(environment, {QStringLiteral("--printer"), queue});
    }

    // Runs fendrel-cli's rates listing with `where` (--printer or --pdf and its argument).
    DriverResult CliRates(const QProcessEnvironment& environment, const QStringList& where) const
    {
        QProcess cli;
        cli.setProcessEnvironment(environment);
        cli.start(QStringLiteral(FENDREL_CLI), QStringList{QStringLiteral("--data"), DataFolder(),
                                                           QStringLiteral("listing"), QStringLiteral("rates")}
                                                   + where);
        DriverResult result;
        result.ended = cli.waitForFinished(120000);
        result.exitCode = cli.exitCode();
        result.output = QString::fromUtf8(cli.readAllStandardError());
        return result;
    }

private:
    QTemporaryDir dir_;
};

} // namespace

class CupsPrintTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<PrivateCups> cups;

private slots:
    void initTestCase()
    {
        cups = std::make_unique<PrivateCups>();
        QString problem;
        if (!cups->Start(&problem))
            QSKIP(qPrintable(QStringLiteral("no private CUPS scheduler can run here: ") + problem));
        QVERIFY2(cups->AddPdfQueue(&problem), qPrintable(problem));
    }
    void cleanupTestCase() { cups.reset(); }

    void printsOnTheDefaultPrinter()
    {
        QDir(cups->OutFolder()).removeRecursively();
        QDir().mkpath(cups->OutFolder());
        QProcessEnvironment environment = cups->ClientEnvironment();
        environment.insert(QStringLiteral("PRINTER"), cups->Queue());

        const ProgramHome home;
        const DriverResult run = home.PrintRates(environment);
        QVERIFY2(run.ended && run.exitCode == 0, qPrintable(run.output));
        QVERIFY2(run.printed, qPrintable(run.output));
        QVERIFY2(run.messages.isEmpty(), qPrintable(run.messages.join(QLatin1Char('\n'))));

        const QString pdf = cups->WaitForPdf(120000);
        QVERIFY2(!pdf.isEmpty(), qPrintable(cups->ErrorLog()));
        QString error;
        const QList<PdfPage> pages = ReadPdfPages(pdf, &error);
        QVERIFY2(!pages.isEmpty(), qPrintable(error));
        QCOMPARE(pages.size(), 1);
        QCOMPARE(PdfLineTexts(pages), (QStringList{"Accounts 60.00", "J Brown 35.50"}));
        for (const PdfLine& line : pages[0].lines) {
            QVERIFY2(std::abs(line.left - 1200) <= kTwipTolerance, qPrintable(line.Text()));
            QVERIFY2(std::abs(line.right - 6000) <= kTwipTolerance, qPrintable(line.Text()));
        }
    }

    // fendrel-cli's --printer sends the same page to the queue it names, with
    // no default printer set; a queue that refuses the job is named in the
    // error and nothing is left on it.
    void commandLinePrintsOnTheNamedPrinter()
    {
        QDir(cups->OutFolder()).removeRecursively();
        QDir().mkpath(cups->OutFolder());
        const ProgramHome home;
        const DriverResult run = home.CliPrintRates(cups->ClientEnvironment(), cups->Queue());
        QVERIFY2(run.ended && run.exitCode == 0, qPrintable(run.output));
        const QString pdf = cups->WaitForPdf(120000);
        QVERIFY2(!pdf.isEmpty(), qPrintable(cups->ErrorLog()));
        const QList<PdfPage> pages = ReadPdfPages(pdf);
        QCOMPARE(PdfLineTexts(pages), (QStringList{"Accounts 60.00", "J Brown 35.50"}));
        for (const PdfLine& line : pages.value(0).lines) {
            QVERIFY2(std::abs(line.left - 1200) <= kTwipTolerance, qPrintable(line.Text()));
            QVERIFY2(std::abs(line.right - 6000) <= kTwipTolerance, qPrintable(line.Text()));
        }

        QVERIFY(cups->SetAccepting(false));
        const int jobs = cups->AllJobs();
        const DriverResult refused = home.CliPrintRates(cups->ClientEnvironment(), cups->Queue());
        QVERIFY(cups->SetAccepting(true));
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.output.contains(
                     QStringLiteral("The listing cannot be printed on the printer \"%1\": Destination "
                                    "\"%1\" is not accepting jobs. Nothing was printed.")
                         .arg(cups->Queue())),
                 qPrintable(refused.output));
        QCOMPARE(cups->AllJobs(), jobs);
    }

    // A PDF file given no paper takes the default printer's, whichever it is.
    void pdfTakesTheDefaultPrintersPaper()
    {
        const ProgramHome home;
        QProcessEnvironment environment = cups->ClientEnvironment();
        environment.insert(QStringLiteral("PRINTER"), cups->Queue());
        const QTemporaryDir out;
        struct Paper {
            QString name;
            double width;  // twips
            double height; // twips
        };
        for (const Paper& paper : {Paper{QStringLiteral("Letter"), 12240, 15840},
                                   Paper{QStringLiteral("A4"), 11906, 16838}}) {
            QVERIFY(cups->SetDefaultPaper(paper.name));
            const QString pdf = out.filePath(paper.name + QStringLiteral(".pdf"));
            const DriverResult run = home.CliRates(environment, {QStringLiteral("--pdf"), pdf});
            QVERIFY2(run.ended && run.exitCode == 0, qPrintable(run.output));
            const QList<PdfPage> pages = ReadPdfPages(pdf);
            QCOMPARE(pages.size(), 1);
            QVERIFY2(std::abs(pages[0].width - paper.width) <= 20
                         && std::abs(pages[0].height - paper.height) <= 20,
                     qPrintable(QStringLiteral("%1: %2 x %3 twips")
                                    .arg(paper.name).arg(pages[0].width).arg(pages[0].height)));
        }
    }

    // CUPS refuses the job: the program says so, naming the printer, and no
    // job is left on the queue.
    void refusingPrinter()
    {
        QVERIFY(cups->SetAccepting(false));
        const int jobs = cups->AllJobs();
        QVERIFY(jobs >= 0);
        QProcessEnvironment environment = cups->ClientEnvironment();
        environment.insert(QStringLiteral("PRINTER"), cups->Queue());
        const ProgramHome home;
        const DriverResult run = home.PrintRates(environment);
        QVERIFY(cups->SetAccepting(true));
        QVERIFY2(run.ended && run.exitCode == 0, qPrintable(run.output));
        QVERIFY2(run.printed, qPrintable(run.output));
        // The reason is CUPS's own sentence.
        QCOMPARE(run.messages,
                 QStringList{PrinterFailedMessage(
                     cups->Queue(),
                     QStringLiteral("Destination \"%1\" is not accepting jobs.").arg(cups->Queue()))});
        QCOMPARE(cups->AllJobs(), jobs);
    }

    // The queue is there but nothing makes it the default.
    void noDefaultPrinter()
    {
        const int jobs = cups->AllJobs();
        QVERIFY(jobs >= 0);
        const ProgramHome home;
        const DriverResult run = home.PrintRates(cups->ClientEnvironment());
        QVERIFY2(run.ended && run.exitCode == 0, qPrintable(run.output));
        QVERIFY2(run.printed, qPrintable(run.output));
        QCOMPARE(run.messages, QStringList{NoPrinterMessage(QStringLiteral("No default destination."))});
        QCOMPARE(cups->AllJobs(), jobs);
    }
};

FENDREL_TEST(CupsPrintTest)
#include "cups_print_test.moc"
