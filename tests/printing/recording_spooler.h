#pragma once
// A print spooler that keeps every job it is given, for the tests that press
// Print: the printer it names as the default (or none), the page size it
// reports, and a refusal it may answer with.

#include "listings/print_listing.h"
#include "listings/print_loader.h"
#include "listings/print_spooler.h"

#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <memory>

struct RecordedJob {
    QString printer;
    QString title;
    QString pdfPath; // a copy of the file that was sent
};

struct SpoolerScript {
    std::optional<PrinterChoice> printer = PrinterChoice{QStringLiteral("Desk"),
                                                         QPageSize(QPageSize::A4)};
    QString noPrinterReason = QStringLiteral("No default destination.");
    QString refusal; // empty: every job is taken
};

class RecordingSpooler : public PrintSpooler {
public:
    explicit RecordingSpooler(std::shared_ptr<QList<RecordedJob>> jobs, SpoolerScript script,
                              std::shared_ptr<int> asked)
        : jobs_(std::move(jobs)), script_(std::move(script)), asked_(std::move(asked))
    {
    }

    std::optional<PrinterChoice> DefaultPrinter(QString* problem) override
    {
        ++*asked_;
        if (!script_.printer)
            *problem = script_.noPrinterReason;
        return script_.printer;
    }

    bool Send(const QString& printer, const QString& pdfPath, const QString& title,
              QString* reason) override
    {
        if (!script_.refusal.isEmpty()) {
            *reason = script_.refusal;
            return false;
        }
        RecordedJob job{printer, title,
                        copies_.filePath(QStringLiteral("job%1.pdf").arg(jobs_->size() + 1))};
        QFile::copy(pdfPath, job.pdfPath);
        jobs_->append(job);
        return true;
    }

private:
    std::shared_ptr<QList<RecordedJob>> jobs_;
    SpoolerScript script_;
    std::shared_ptr<int> asked_;
    QTemporaryDir copies_;
};

// Installs a recording spooler for its lifetime; CUPS again afterwards.
// Printing is linked into the tests, so Print needs no module.
class RecordedPrinting {
public:
    explicit RecordedPrinting(SpoolerScript script = {})
    {
        UsePrintEntry([](const PrintRequest& request) {
            PrintListing(request.window, *request.source, request.title);
        });
        InstallPrintSpooler(std::make_unique<RecordingSpooler>(jobs, std::move(script), asked));
    }
    ~RecordedPrinting() { InstallPrintSpooler(nullptr); }

    std::shared_ptr<QList<RecordedJob>> jobs = std::make_shared<QList<RecordedJob>>();
    // How often printing asked for the default printer.
    std::shared_ptr<int> asked = std::make_shared<int>(0);
};
