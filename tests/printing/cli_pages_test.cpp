// fendrel-cli's bill and listing commands, run as the real process: the PDF
// file it writes holds the very pages that the listing window's Print sends
// to the printer (text, positions, page breaks, paper); a client that does
// not exist, a file that cannot be written, an unknown paper and a printing
// module of another version make no file.

#include "core/reading/print_module_entry.h"
#include "core/values/global.h"
#include "listings/lister.h"
#include "print_fixture.h"
#include "recording_spooler.h"
#include "support/test_registry.h"
#include "widgets/release_button.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// exitCode stays -1 and error stays empty when the program did not finish normally in time.
struct CliResult {
    int exitCode = -1;
    QString error;
};

CliResult RunCli(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    CliResult result;
    // A run that times out after 60 seconds and one that crashes are treated alike, as no result.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    // Only standard error is kept; nothing the program writes to standard output is looked at.
    result.error = QString::fromUtf8(process.readAllStandardError());
    return result;
}

CliResult RunCli(const QStringList& arguments)
{
    return RunCli(QStringLiteral(FENDREL_CLI), arguments);
}

// Enough charges for three A4 pages or four Letter pages, a name in the heading and a staff name
// beyond ASCII.
std::vector<Charge> ManyCharges()
{
    std::vector<Charge> charges;
    // 150 charges of i*125 cents, so they total 125*11325 = 1415625; every seventh (7, 14, ...) is
    // by Müller to bring non-ASCII text into the pages.
    for (int i = 1; i <= 150; ++i)
        charges.push_back({i % 7 == 0 ? QStringLiteral("Müller") : QStringLiteral("J Brown %1").arg(i),
                           i * 125});
    return charges;
}

// Every line of every page with its place, one text per line, so that a
// difference names the page and the line.
QStringList Placed(const QList<PdfPage>& pages)
{
    QStringList placed;
    for (qsizetype page = 0; page < pages.size(); ++page) {
        // Sizes and positions are rounded to one decimal, so smaller differences between the two
        // PDFs are not counted.
        placed.append(QStringLiteral("page %1: %2 x %3")
                          .arg(page + 1)
                          .arg(pages[page].width, 0, 'f', 1)
                          .arg(pages[page].height, 0, 'f', 1));
        for (const PdfLine& line : pages[page].lines)
            placed.append(QStringLiteral("%1 at %2 from %3 to %4")
                              .arg(line.Text())
                              .arg(line.top, 0, 'f', 1)
                              .arg(line.left, 0, 'f', 1)
                              .arg(line.right, 0, 'f', 1));
    }
    return placed;
}

} // namespace

class CliPagesTest : public QObject {
    Q_OBJECT
private slots:
    void samePagesAsPrint_data()
    {
        // The kind is handed to WithListing; the client rows use 0 and select the client first.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("paper");
        QTest::newRow("bill on A4") << 0 << QStringList{"bill", "Smith Hardware"} << "A4";
        QTest::newRow("bill on Letter") << 0 << QStringList{"bill", "Smith Hardware"} << "Letter";
        QTest::newRow("client listing") << 0 << QStringList{"listing", "Smith Hardware"} << "A4";
        QTest::newRow("rates") << 1 << QStringList{"listing", "rates"} << "Letter";
        QTest::newRow("totals") << 2 << QStringList{"listing", "totals"} << "A4";
    }
    void samePagesAsPrint()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, command);
        QFETCH(QString, paper);
        MainWindowFixture window;
        std::vector<Charge> charges = ManyCharges();
        // The client's balance is the sum of its charges, so the balance and the charge lines
        // agree.
        qint64 bill = 0;
        for (const Charge& charge : charges)
            bill += charge.cents;
        window.data.Client("Smith Hardware", bill, charges);
        window.data.Client("Acme Ltd", 123450);
        window.data.Rate("Office", 4500);
        window.data.Rate("Zoë Design", 7550);
        // The totals file and Global::TotalOutstanding both get the same amount, Smith's bill plus
        // Acme's 123450, so the program and the window start from the same total.
        WriteFileBytes(window.data.home.DataPath() + "Tot.dat",
                       EncodeTotalFile({Cents(bill + 123450)}));
        Global::TotalOutstanding = Cents(bill + 123450);
        if (kind == 0)
            window.SelectClient("Smith Hardware", bill);
        // A single printer, "Desk", with the row's paper, receives the window's print job.
        RecordedPrinting printing({PrinterChoice{"Desk",
                                                 QPageSize(paper == "A4" ? QPageSize::A4
                                                                         : QPageSize::Letter)},
                                   {}, {}});
        // Pressing and releasing Print must produce exactly one recorded job, whose PDF is the
        // reference.
        QVERIFY(window.WithListing(kind, [&](Lister* lister) { PressRelease(lister->Print); }));
        QCOMPARE(printing.jobs->size(), 1);
        const QList<PdfPage> printed = ReadPdfPages(printing.jobs->first().pdfPath);

        QTemporaryDir out;
        const QString pdf = out.filePath("listing.pdf");
        // --data points the program at the very folder the window read, so both render the same
        // records.
        const CliResult run = RunCli(QStringList{"--data", window.data.home.DataPath()} + command
                                     + QStringList{"--pdf", pdf, "--paper", paper});
        // Success means exit code 0 and nothing written to standard error.
        QVERIFY2(run.exitCode == 0, qPrintable(run.error));
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        const QList<PdfPage> written = ReadPdfPages(pdf);
        QVERIFY(!written.isEmpty());
        // Page counts are checked only for the client rows: 150 charges fill 3 A4 pages or 4
        // Letter pages.
        if (kind == 0)
            QCOMPARE(written.size(), paper == "A4" ? 3 : 4);
        // The line-by-line comparison names the page and the line of the first difference.
        QCOMPARE(Placed(written), Placed(printed));
        // Nothing but the file is left beside it.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"listing.pdf"});
    }

    void nothingWritten_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("file"); // under the output folder
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        QTest::newRow("no such client") << QStringList{"bill", "Nobody"} << "out.pdf" << 2
                                        << "There is no client \"Nobody\"";
        // Each fragment ends at the closing quote, so the message must quote the path it was
        // given.
        QTest::newRow("a folder that does not exist")
            << QStringList{"bill", "Acme"} << "missing/out.pdf" << 2 << "missing/out.pdf\" cannot be written";
        QTest::newRow("a folder in the file's place")
            << QStringList{"listing", "totals"} << "taken" << 2 << "taken\" cannot be written";
        QTest::newRow("unknown paper") << QStringList{"bill", "Acme", "--paper", "A3"} << "out.pdf" << 2
                                       << "Unknown paper \"A3\": A4 or Letter.";
        // An empty file column means no --pdf is passed at all.
        QTest::newRow("bill without an output") << QStringList{"bill", "Acme"} << "" << 2
                                                << "bill needs either --pdf FILE or --printer NAME.";
        QTest::newRow("paper with another command") << QStringList{"clients", "--paper", "A4"} << "" << 2
                                                    << "--paper goes with bill and listing only.";
    }
    void nothingWritten()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, file);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        PrintData data;
        data.Client("Acme", 5750, {{"Office", 5750}});
        QTemporaryDir out;
        // "taken" is a folder standing where one row asks for its output file.
        QVERIFY(QDir(out.path()).mkdir("taken"));
        QStringList arguments = QStringList{"--data", data.home.DataPath()} + command;
        if (!file.isEmpty())
            arguments += QStringList{"--pdf", out.filePath(file)};
        const CliResult run = RunCli(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.error.contains(error), qPrintable(run.error));
        // After every failure the output folder holds only "taken", and "taken" itself stays
        // empty, so no partial or temporary file is left anywhere.
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"taken"});
        QVERIFY(QDir(out.filePath("taken")).isEmpty());
    }

    // A module that does not fit this fendrel-cli is refused, never called.
    void moduleOfAnotherVersion()
    {
        // A copy of fendrel-cli in a fresh folder has the other version's module placed as
        // plugins/fendrel-print.so beside it, where this test expects the copy to look for it.
        PrintData data;
        data.Client("Acme", 5750, {{"Office", 5750}});
        QTemporaryDir programFolder;
        const QString program = programFolder.filePath("fendrel-cli");
        QVERIFY(QFile::copy(FENDREL_CLI, program));
        QVERIFY(QDir(programFolder.path()).mkdir("plugins"));
        QVERIFY(QFile::copy(OTHER_VERSION_MODULE, programFolder.filePath("plugins/fendrel-print.so")));
        QTemporaryDir out;
        const CliResult run = RunCli(program, {"--data", data.home.DataPath(), "bill", "Acme", "--pdf",
                                               out.filePath("out.pdf")});
        QCOMPARE(run.exitCode, 2);
        // The refusal must name the module's version, kPrintEntryVersion + 1, and the version the
        // program needs.
        QVERIFY2(run.error.contains(QStringLiteral("is a printing module of version %1; this program "
                                                   "needs version %2")
                                        .arg(kPrintEntryVersion + 1)
                                        .arg(kPrintEntryVersion)),
                 qPrintable(run.error));
        // A refused module writes no file.
        QVERIFY(QDir(out.path()).isEmpty());
    }
};

FENDREL_TEST(CliPagesTest)
#include "cli_pages_test.moc"
