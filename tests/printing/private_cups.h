#pragma once
// A private CUPS scheduler for the end-to-end print: its own configuration,
// spool and socket in a temporary folder, so that it neither sees nor touches
// the machine's printers, and one cups-pdf queue whose PDF files land in a
// folder of its own. Clients reach it through CUPS_SERVER (the socket path).
//
// The cups-pdf backend only runs for a scheduler started as root, and reads
// its settings from /etc/cups/cups-pdf-<queue>.conf; that file is written for
// the queue and removed with it.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class PrivateCups {
public:
    PrivateCups();
    ~PrivateCups();

    // Starts the scheduler and waits until it answers. False, with the reason
    // in `problem`, when this machine cannot run one (not root, CUPS or
    // cups-pdf not installed, or the scheduler does not come up).
    bool Start(QString* problem);

    // Adds the cups-pdf queue (accepting jobs); false with the reason.
    bool AddPdfQueue(QString* problem);
    void RemovePdfQueue();
    // Lets the queue take jobs or refuse them; false when that failed.
    bool SetAccepting(bool accepting);
    // Makes `paper` (a page size of the queue's PPD: "A4", "Letter") the
    // queue's default; false when that failed.
    bool SetDefaultPaper(const QString& paper);

    QString Socket() const { return folder_.filePath(QStringLiteral("cups.sock")); }
    QString Queue() const { return queue_; }
    QString OutFolder() const { return folder_.filePath(QStringLiteral("out")); }

    // The environment of a client of this scheduler: CUPS_SERVER set, and no
    // default printer from the caller's environment.
    QProcessEnvironment ClientEnvironment() const;

    // Jobs on the queue not yet completed, or all it was ever given; -1 when
    // the scheduler cannot say.
    int PendingJobs() const;
    int AllJobs() const;
    // Waits until every job has left the queue and a PDF lies in the out
    // folder; returns its path, or empty after `timeoutMs`.
    QString WaitForPdf(int timeoutMs) const;
    // The scheduler's error log, for failure reports.
    QString ErrorLog() const;

private:
    bool Run(const QString& program, const QStringList& arguments, QString* output) const;

    QTemporaryDir folder_;
    QString queue_;
    QString confFile_;
    QProcess cupsd_;
};
