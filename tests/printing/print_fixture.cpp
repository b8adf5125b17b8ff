/*
 * Builds the printing tests' data files and shared state, then prints or opens listings through
 * the program's own code. PrintData writes rate and client account files under its TempDataHome
 * and sets the Global fields a listing reads. PrintToPdf builds a ListingSource from those same
 * fields, draws it on a PDF printer and reads the pages back. WindowWatch polls the top-level
 * windows on a timer, so boxes that open inside a running handler still get answered; MessageWatch
 * uses it to record and accept each message box. MainWindowFixture resets the shared state and
 * shows the main window, which tests drive through SelectClient and WithListing.
 */
#include "print_fixture.h"

#include "accounts/client_panel.h"
#include "accounts/staff_panel.h"
#include "app/edit.h"
#include "app/totals_panel.h"
#include "core/disk/data_file.h"
#include "core/reading/listing.h"
#include "core/values/global.h"
#include "listings/lister.h"
#include "listings/print_listing.h"
#include "widgets/release_button.h"

#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QPrinter>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

void PrintData::Rate(const QString& name, qint64 cents) const
{
    // The rate file holds a single amount: Rate("Office", 6000) writes Office.dat in the staff
    // folder holding 60.00.
    WriteFileBytes(home.StaffPath() + name + QStringLiteral(".dat"),
                   EncodeRateFile({Cents(cents)}));
}

void PrintData::Client(const QString& name, qint64 billCents,
                       const std::vector<Charge>& charges) const
{
    ClientAccountFile file;
    file.chargesToDate = Cents(billCents);
    // Each charge becomes one record of its staff name, a fixed Money::FromWhole(60) and its
    // amount; the bill is stored apart as chargesToDate, so it need not equal the sum of the
    // charges.
    for (const Charge& charge : charges)
        file.records.push_back({charge.staff, Money::FromWhole(60), Cents(charge.cents)});
    WriteFileBytes(home.ClientsPath() + name + QStringLiteral(".dat"),
                   *EncodeClientAccountFile(file));
}

void PrintData::ListingOpened(qint16 kind, const QString& client, qint64 billCents,
                              qint64 totalCents) const
{
    Global::ListKind = static_cast<ListingKind>(kind);
    Global::CurrentClient = client;
    Global::CurrentClientBill = Cents(billCents);
    Global::TotalOutstanding = Cents(totalCents);
    // FileList is filled only for kinds 1 and 2; kind 0 leaves it as it was and the listing relies
    // on CurrentClient and its bill.
    if (kind == 1)
        Global::FileList = FileListOf(Global::StaffPath);
    else if (kind == 2)
        Global::FileList = FileListOf(Global::ClientsPath);
}

PrintedPdf PrintToPdf(const QPageSize& pageSize)
{
    // The temporary folder is removed on return, so the PDF is read back here and only its parsed
    // pages leave this function.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("listing.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(pageSize);
    PrintedPdf pdf;
    const ListingSource source =
        ListingSourceOf(Global::ListKind, Global::Folders(), Global::CurrentClient,
                        Global::CurrentClientBill, Global::TotalOutstanding, Global::FileList);
    pdf.pages = DrawListing(printer, PrintedListingOf(source));
    // Checked apart from pages because a listing with nothing to draw yields no file at all.
    pdf.fileMade = QFile::exists(path);
    if (pdf.fileMade)
        pdf.read = ReadPdfPages(path);
    return pdf;
}

double ExpectedLineHeight()
{
    QFont font = QApplication::font();
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(12);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // At 1440 dots an inch one device unit is a twip, so the line spacing comes out in the unit
    // the tests compare positions in.
    printer.setResolution(1440);
    return QFontMetricsF(font, &printer).lineSpacing();
}

WindowWatch::WindowWatch(const QMetaObject& type, std::function<void(QWidget*)> answer)
{
    // `type` is captured by reference, so it must outlive the watch. Only one window is answered
    // per tick; any other waits for a later tick. QPointer entries turn null when their window is
    // deleted rather than dangling.
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this, &type, answer] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (type.cast(widget) && widget->isVisible() && !answered_.contains(widget)) {
                answered_.append(widget);
                answer(widget);
                return;
            }
        }
    });
    timer_.start(10);
}

MessageWatch::MessageWatch()
    : watch_(QMessageBox::staticMetaObject, [this](QWidget* widget) {
          auto* box = static_cast<QMessageBox*>(widget);
          seen.title = box->windowTitle();
          seen.text = box->text();
          seen.icon = box->icon();
          ++seen.count;
          box->button(QMessageBox::Ok)->click();
      })
{
}

MainWindowFixture::MainWindowFixture()
{
    // Earlier tests may leave the shared selection, totals and FileList set, so they are reset
    // before the window is built.
    Global::TotalOutstanding = Money{};
    Global::CurrentClient.clear();
    Global::CurrentClientBill = Money{};
    Global::EmptyFileList();
    Global::ListKind = ListingKind::ClientCharges;
    // The zero total is written to disk before the Edit is constructed.
    WriteFileBytes(data.home.DataPath() + "Tot.dat", EncodeMoney(Money{}));
    edit = new Edit;
    ShowActive(edit);
}

MainWindowFixture::~MainWindowFixture()
{
    // The window goes first, then any remaining slots, and FileList is emptied for the next test.
    delete edit;
    CloseAllSlots();
    Global::EmptyFileList();
}

void MainWindowFixture::SelectClient(const QString& client, qint64 billCents)
{
    Global::CurrentClient = client;
    Global::CurrentClientBill = Cents(billCents);
    // Both the shared state and the name box are set before SetClientPanel(0) runs.
    edit->ClientFrame->ClientNameBox->setText(client);
    edit->ClientFrame->SetClientPanel(0);
}

bool MainWindowFixture::WithListing(int index, const std::function<void(Lister*)>& whileOpen)
{
    // Index 0 picks the client panel's button, 1 the staff panel's, and any other value the totals
    // panel's.
    QWidget* button = index == 0   ? static_cast<QWidget*>(edit->ClientFrame->Itemize0)
                      : index == 1 ? static_cast<QWidget*>(edit->StaffFrame->Itemize1)
                                   : static_cast<QWidget*>(edit->TotalFrame->Itemize2);
    return WithModalAfterRelease<Lister>(button, whileOpen,
                                         [](Lister* lister) { lister->Close->click(); });
}
