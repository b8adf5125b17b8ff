// Print in the listing window, pressed as a person would: the job handed to
// the default printer holds the listing read again from its files; an empty
// box prints nothing; no printer, a refusing printer, an unreadable data
// file and a printing module that is missing or of another version abandon
// the job with a message; a long print shows its progress and can be
// cancelled.

#include "core/disk/data_file.h"
#include "core/disk/file_calls.h"
#include "core/values/global.h"
#include "listings/lister.h"
#include "listings/print_listing.h"
#include "print_fixture.h"
#include "recording_spooler.h"

#include "support/test_registry.h"
#include "widgets/release_button.h"

#include <QDir>
#include <QMessageBox>
#include <QThread>

#include <cstring>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QPushButton>
#include <QtTest>


class PrintButtonTest : public QObject {
    Q_OBJECT
private slots:
    void printsTheListing_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("left button") << int(Qt::LeftButton);
        QTest::newRow("right button") << int(Qt::RightButton);
    }
    void printsTheListing()
    {
        QFETCH(int, button);
        MainWindowFixture window;
        window.data.Client("Smith Hardware", 5750);
        window.data.Client("Acme Ltd", 123450);
        Global::TotalOutstanding = Cents(129200);
        RecordedPrinting printing(
            {PrinterChoice{"Office Laser", QPageSize(QPageSize::Letter)}, {}, {}});
        QString boxText;
        QVERIFY(window.WithListing(2, [&](Lister* lister) {
            boxText = lister->Text1->toPlainText();
            const QStringList fileList = Global::FileList;
            // Printing reads the files again: a changed amount prints as it is now.
            window.data.Client("Acme Ltd", 100);
            PressRelease(lister->Print, static_cast<Qt::MouseButton>(button));
            QVERIFY(lister->isVisible());
            QCOMPARE(lister->focusWidget(), lister->Holdfocus);
            QCOMPARE(lister->Text1->toPlainText(), boxText);
            QCOMPARE(Global::FileList, fileList);
            QCOMPARE(Global::ListKind, ListingKind::ClientTotals);
        }));
        QCOMPARE(printing.jobs->size(), 1);
        const RecordedJob job = printing.jobs->first();
        QCOMPARE(job.printer, QStringLiteral("Office Laser"));
        QCOMPARE(job.title, QStringLiteral("Tarvo Quillet"));
        const QList<PdfPage> pages = ReadPdfPages(job.pdfPath);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(PdfLineTexts(pages),
                 (QStringList{"Acme Ltd 1.00", "Smith Hardware 57.50", "Total 1292.00"}));
        // The printer's own paper: Letter is 8.5 x 11 inches.
        QVERIFY(std::abs(pages[0].width - 8.5 * 1440) <= kTwipTolerance);
        QVERIFY(std::abs(pages[0].height - 11 * 1440) <= kTwipTolerance);
    }

    void clientListing()
    {
        MainWindowFixture window;
        window.data.Client("Smith Hardware", 5750, {{"Office", 4500}, {"J Brown", 1250}});
        window.SelectClient("Smith Hardware", 5750);
        RecordedPrinting printing;
        QVERIFY(window.WithListing(0, [&](Lister* lister) { PressRelease(lister->Print); }));
        QCOMPARE(printing.jobs->size(), 1);
        QCOMPARE(PdfLineTexts(ReadPdfPages(printing.jobs->first().pdfPath)),
                 (QStringList{"Smith Hardware", "Office 45.00", "J Brown 12.50", "Total 57.50"}));
    }

    // An empty box prints nothing, whether the listing was empty or the user
    // emptied the box through its edit menu: the printer is not even asked.
    void emptyBoxPrintsNothing_data()
    {
        QTest::addColumn<bool>("emptiedByUser");
        QTest::newRow("empty staff folder") << false;
        QTest::newRow("box emptied by the user") << true;
    }
    void emptyBoxPrintsNothing()
    {
        QFETCH(bool, emptiedByUser);
        MainWindowFixture window;
        if (emptiedByUser)
            window.data.Rate("Office", 6000);
        RecordedPrinting printing;
        MessageWatch messages;
        QVERIFY(window.WithListing(1, [&](Lister* lister) {
            if (emptiedByUser) {
                lister->Text1->selectAll();
                lister->Text1->cut();
            }
            QVERIFY(lister->Text1->toPlainText().isEmpty());
            PressRelease(lister->Print);
            QCOMPARE(lister->focusWidget(), lister->Holdfocus);
        }));
        QCOMPARE(*printing.asked, 0);
        QCOMPARE(printing.jobs->size(), 0);
        QCOMPARE(messages.seen.count, 0);
    }

    void failuresAbandonTheJob_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("no default printer")
            << 0
            << "There is no default printer to print on: No default destination.\r\n\r\n"
               "Nothing was printed.";
        QTest::newRow("printer refuses the job")
            << 1
            << "The listing cannot be printed on the printer \"Desk\": Destination \"Desk\" "
               "is not accepting jobs.\r\n\r\nNothing was printed.";
        QTest::newRow("data file cannot be read") << 2 << QString();
        QTest::newRow("listed file gone since")
            << 3 << "The data file \"%1\" cannot be opened: No such file or directory.\r\n\r\n"
                    "Nothing was printed.";
        QTest::newRow("printing module missing")
            << 4 << "The printing support of the program cannot be loaded: %1";
        QTest::newRow("printing module of another version")
            << 5
            << "The printing support of the program cannot be loaded: %1 is a printing module "
               "of version %2; this program needs version %3.\r\n\r\nNothing was printed.";
    }
    void failuresAbandonTheJob()
    {
        QFETCH(int, failure);
        QFETCH(QString, message);
        MainWindowFixture window;
        window.data.Rate("Office", 6000);
        window.data.Rate("J Brown", 3550);
        const QString brokenFile = window.data.home.StaffPath() + "Office.dat";
        SpoolerScript script;
        if (failure == 0)
            script.printer.reset();
        if (failure == 1)
            script.refusal = "Destination \"Desk\" is not accepting jobs.";
        RecordedPrinting printing(script);
        // A program folder without the printing module.
        QTemporaryDir programFolder;
        const QString appPath = Global::AppPath;
        const auto restoreAppPath = qScopeGuard([&] { Global::AppPath = appPath; });
        if (failure >= 4) {
            UsePrintEntry(nullptr);
            Global::AppPath = programFolder.path() + '/';
        }
        if (failure == 5) {
            QVERIFY(QDir(programFolder.path()).mkdir("plugins"));
            QVERIFY(QFile::copy(OTHER_VERSION_MODULE,
                                programFolder.filePath("plugins/fendrel-print.so")));
        }
        MessageWatch messages;
        const SeenMessage& seen = messages.seen;
        QVERIFY(window.WithListing(1, [&](Lister* lister) {
            if (failure >= 2) {
                QVERIFY(QFile::remove(brokenFile));
                // The file the listing read is a folder now: it cannot be opened.
                if (failure == 2)
                    QVERIFY(QDir().mkdir(brokenFile));
            }
            PressRelease(lister->Print);
            QVERIFY(lister->isVisible());
        }));
        QCOMPARE(printing.jobs->size(), 0);
        QCOMPARE(seen.count, 1);
        QCOMPARE(seen.title, QStringLiteral(" Tarvo Quillet"));
        QCOMPARE(seen.icon, int(QMessageBox::Warning));
        if (failure == 2) {
            QVERIFY2(seen.text.contains(brokenFile), qPrintable(seen.text));
            QVERIFY(seen.text.endsWith(QStringLiteral("\r\n\r\nNothing was printed.")));
            QVERIFY(!Slot(1).IsOpen());
        } else if (failure == 3) {
            QCOMPARE(seen.text, message.arg(brokenFile));
        } else if (failure == 5) {
            QCOMPARE(seen.text, message.arg(Global::AppPath + "plugins/fendrel-print.so")
                                    .arg(kPrintEntryVersion + 1)
                                    .arg(kPrintEntryVersion));
        } else if (failure == 4) {
            QVERIFY2(seen.text.startsWith(message.arg(Global::AppPath + "plugins/fendrel-print.so")),
                     qPrintable(seen.text));
            QVERIFY(seen.text.endsWith(QStringLiteral(".\r\n\r\nNothing was printed.")));
        } else {
            QCOMPARE(seen.text, message);
        }
    }

    // A print that takes longer than about a second shows the page it has come
    // to and the page count; Cancel abandons the job with no message.
    void longPrintShowsProgress()
    {
        MainWindowFixture window;
        std::vector<Charge> charges(100000, Charge{"Office", 4500});
        window.data.Client("Big Client", 0, charges);
        window.SelectClient("Big Client", 0);
        RecordedPrinting printing;
        QString label;
        int maximum = 0;
        QString title;
        bool modal = false;
        MessageWatch messages;
        WindowWatch progress(QProgressDialog::staticMetaObject, [&](QWidget* widget) {
            auto* dialog = static_cast<QProgressDialog*>(widget);
            label = dialog->labelText();
            maximum = dialog->maximum();
            title = dialog->windowTitle();
            modal = dialog->isModal();
            QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
        });
        QVERIFY(window.WithListing(0, [&](Lister* lister) {
            // However fast the machine draws, the print outlasts the quiet
            // second: the account file, read whole at the start of the
            // print, takes longer than that to read.
            SetFileCallHook([](const char* call) {
                if (std::strcmp(call, "pread") == 0)
                    QThread::msleep(1100);
                return 0;
            });
            PressRelease(lister->Print);
            SetFileCallHook({});
            QVERIFY(lister->isVisible());
        }));
        QCOMPARE(title, QStringLiteral(" Tarvo Quillet"));
        QVERIFY(modal);
        QVERIFY2(label.startsWith("Printing page "), qPrintable(label));
        QVERIFY2(label.endsWith(QStringLiteral(" of %1").arg(maximum)), qPrintable(label));
        // About 53 items to an A4 page, the heading and the total line included.
        QVERIFY2(maximum > 1800 && maximum < 2000, qPrintable(QString::number(maximum)));
        QCOMPARE(printing.jobs->size(), 0);
        QCOMPARE(messages.seen.count, 0);
        QVERIFY(!Slot(1).IsOpen());
    }
};

FENDREL_TEST(PrintButtonTest)
#include "print_button_test.moc"
