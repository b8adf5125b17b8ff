#pragma once
// The system's printing service as printing sees it: the default printer and
// the handing over of finished pages. A listing is drawn into a PDF file first
// and sent as one whole job, so that it reaches the printer complete or not at
// all, and a refusal by the service is known and can be reported (Qt's own
// print engine drops it).

#include <QPageSize>
#include <QString>
#include <memory>
#include <optional>

struct PrinterChoice {
    QString name;
    QPageSize pageSize; // the printer's default paper
};

class PrintSpooler {
public:
    virtual ~PrintSpooler() = default;
    // The default printer; without one, nullopt and the reason in `problem`.
    virtual std::optional<PrinterChoice> DefaultPrinter(QString* problem) = 0;
    // Sends a PDF file as one job. False, with the reason, when the service
    // cannot be reached or refuses the job; a job refused part way is cancelled.
    virtual bool Send(const QString& printer, const QString& pdfPath, const QString& title,
                      QString* reason) = 0;
};

// The spooler printing uses: CUPS unless another one is installed.
PrintSpooler& CurrentPrintSpooler();

// Puts `spooler` in place (nullptr: CUPS again) and returns the one it replaces.
std::unique_ptr<PrintSpooler> InstallPrintSpooler(std::unique_ptr<PrintSpooler> spooler);
