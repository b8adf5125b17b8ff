/*
 * Runs a throwaway CUPS scheduler rooted in a temporary folder and drives it with the CUPS
 * command-line tools. Start writes cups-files.conf and cupsd.conf that point every path at that
 * folder and a socket inside it, launches cupsd and polls lpstat until it reports running.
 * AddPdfQueue writes the cups-pdf settings file under /etc/cups and creates the queue. The queue,
 * paper and job methods and WaitForPdf all go through Run, which hands each tool ClientEnvironment
 * so it talks only to this scheduler. The destructor removes the queue and its settings file
 * before stopping cupsd.
 */
#include "private_cups.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fixed install paths of the tools, the backend and the PPD; Start stops with a reason naming the
// first one that is absent.
const QString kCupsd = QStringLiteral("/usr/sbin/cupsd");
const QString kLpadmin = QStringLiteral("/usr/sbin/lpadmin");
const QString kLpstat = QStringLiteral("/usr/bin/lpstat");
const QString kAccept = QStringLiteral("/usr/sbin/cupsaccept");
const QString kReject = QStringLiteral("/usr/sbin/cupsreject");
const QString kBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
const QString kPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");

// True only when the file opened truncated and every UTF-8 byte was written; a short write counts
// as failure.
bool WriteText(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

// The process id in the queue name keeps two test processes apart, both in queue names and in
// their /etc/cups settings files.
PrivateCups::PrivateCups()
    : queue_(QStringLiteral("fendrel-test-%1").arg(QCoreApplication::applicationPid()))
{
}

PrivateCups::~PrivateCups()
{
    // The queue is removed while cupsd still runs, because lpadmin needs the scheduler to answer;
    // then cupsd gets 10 s to end before it is killed and given 5 s more.
    RemovePdfQueue();
    if (cupsd_.state() != QProcess::NotRunning) {
        cupsd_.terminate();
        if (!cupsd_.waitForFinished(10000)) {
            cupsd_.kill();
            cupsd_.waitForFinished(5000);
        }
    }
}

bool PrivateCups::Start(QString* problem)
{
    if (::geteuid() != 0) {
        *problem = QStringLiteral("the cups-pdf backend runs only for a scheduler started as root");
        return false;
    }
    for (const QString& file : {kCupsd, kLpadmin, kLpstat, kAccept, kReject, kBackend, kPpd}) {
        if (!QFileInfo::exists(file)) {
            *problem = file + QStringLiteral(" is missing (packages cups, printer-driver-cups-pdf)");
            return false;
        }
    }
    if (!folder_.isValid()) {
        *problem = QStringLiteral("no temporary folder");
        return false;
    }
    const QString root = folder_.path();
    // One subfolder for each path the configuration names, plus out for the PDF files; a failed
    // mkdir is not checked here and shows up later when cupsd starts or writes.
    for (const char* name : {"conf", "spool", "cache", "state", "log", "tmp", "out"})
        QDir(root).mkdir(QLatin1String(name));
    // Filters run as the scheduler's unprivileged user: they must reach the
    // folder and write their temporary files.
    ::chmod(QFile::encodeName(root).constData(), 0755);
    ::chmod(QFile::encodeName(folder_.filePath(QStringLiteral("tmp"))).constData(), 01777);

    // Every server path lies under the temporary folder, and cupsd listens only on the socket
    // path, with browsing and the web interface off.
    const QString filesConf = folder_.filePath(QStringLiteral("conf/cups-files.conf"));
    const QString cupsdConf = folder_.filePath(QStringLiteral("conf/cupsd.conf"));
    const bool written =
        WriteText(filesConf, QStringLiteral("ServerRoot %1/conf\n"
                                            "RequestRoot %1/spool\n"
                                            "CacheDir %1/cache\n"
                                            "StateDir %1/state\n"
                                            "TempDir %1/tmp\n"
                                            "AccessLog %1/log/access_log\n"
                                            "ErrorLog %1/log/error_log\n"
                                            "PageLog %1/log/page_log\n"
                                            "Printcap %1/printcap\n"
                                            "SystemGroup root\n"
                                            "FileDevice No\n")
                                 .arg(root))
        && WriteText(cupsdConf, QStringLiteral("Listen %1\n"
                                               "LogLevel info\n"
                                               "Browsing No\n"
                                               "WebInterface No\n"
                                               "DefaultAuthType None\n"
                                               "<Location />\n  Order allow,deny\n  Allow all\n"
                                               "</Location>\n"
                                               "<Policy default>\n  <Limit All>\n"
                                               "    Order deny,allow\n  </Limit>\n</Policy>\n")
                                    .arg(Socket()));
    if (!written) {
        *problem = QStringLiteral("cannot write the scheduler's configuration");
        return false;
    }

    cupsd_.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground as a child of this QProcess, so the destructor can stop it;
    // -c and -s name the two files just written.
    cupsd_.start(kCupsd, {QStringLiteral("-f"), QStringLiteral("-c"), cupsdConf,
                          QStringLiteral("-s"), filesConf});
    if (!cupsd_.waitForStarted(10000)) {
        *problem = QStringLiteral("cupsd does not start: ") + cupsd_.errorString();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    // Polls every 100 ms for up to 20 s: fails at once with cupsd's output and the error log tail
    // if it exits, and succeeds once the socket exists and lpstat -r prints "is running".
    while (clock.elapsed() < 20000) {
        if (cupsd_.state() == QProcess::NotRunning) {
            *problem = QStringLiteral("cupsd ended at once: ")
                       + QString::fromLocal8Bit(cupsd_.readAll()) + ErrorLog();
            return false;
        }
        QString output;
        if (QFileInfo::exists(Socket()) && Run(kLpstat, {QStringLiteral("-r")}, &output)
            && output.contains(QStringLiteral("is running")))
            return true;
        QThread::msleep(100);
    }
    *problem = QStringLiteral("cupsd did not answer within 20 s: ") + ErrorLog();
    return false;
}

bool PrivateCups::AddPdfQueue(QString* problem)
{
    // cups-pdf takes the queue's settings from the file named by its device URI.
    confFile_ = QStringLiteral("/etc/cups/cups-pdf-%1.conf").arg(queue_);
    // confFile_ is set before the write, so even when it fails RemovePdfQueue still tries to
    // remove the queue and the file.
    if (!WriteText(confFile_, QStringLiteral("Out %1\nAnonDirName %1\nLog %2\n")
                                  .arg(OutFolder(), folder_.filePath(QStringLiteral("log"))))) {
        *problem = QStringLiteral("cannot write ") + confFile_;
        return false;
    }
    // -E enables the queue and makes it accept jobs; the cups-pdf:/<queue> device URI is what ties
    // the queue to the settings file just written.
    QString output;
    // Poppler's cairo renderer keeps the text of the pages readable through the
    // queue's PostScript stage; the default renderer leaves glyphs without text.
    if (!Run(kLpadmin, {QStringLiteral("-p"), queue_, QStringLiteral("-E"), QStringLiteral("-v"),
                        QStringLiteral("cups-pdf:/") + queue_, QStringLiteral("-P"), kPpd,
                        QStringLiteral("-o"), QStringLiteral("pdftops-renderer-default=pdftocairo")},
             &output)) {
        *problem = QStringLiteral("lpadmin failed: ") + output;
        return false;
    }
    return true;
}

void PrivateCups::RemovePdfQueue()
{
    // An empty confFile_ means no queue was added or it was already removed, so a second call, as
    // from the destructor, does nothing. The lpadmin result is ignored.
    if (confFile_.isEmpty())
        return;
    QString output;
    Run(kLpadmin, {QStringLiteral("-x"), queue_}, &output);
    QFile::remove(confFile_);
    confFile_.clear();
}

bool PrivateCups::SetAccepting(bool accepting)
{
    QString output;
    return Run(accepting ? kAccept : kReject, {queue_}, &output);
}

bool PrivateCups::SetDefaultPaper(const QString& paper)
{
    QString output;
    // Sets the queue's PageSize option to `paper`.
    return Run(kLpadmin, {QStringLiteral("-p"), queue_, QStringLiteral("-o"),
                          QStringLiteral("PageSize=") + paper},
               &output);
}

QProcessEnvironment PrivateCups::ClientEnvironment() const
{
    // Starts from the caller's environment and only points CUPS_SERVER at the socket and drops the
    // default printer variables.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), Socket());
    environment.remove(QStringLiteral("PRINTER"));
    environment.remove(QStringLiteral("LPDEST"));
    return environment;
}

int PrivateCups::PendingJobs() const
{
    QString output;
    // lpstat -o prints one line per job not yet completed, so two waiting jobs give 2; a failing
    // lpstat gives -1, never 0.
    if (!Run(kLpstat, {QStringLiteral("-o"), queue_}, &output))
        return -1;
    return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size();
}

int PrivateCups::AllJobs() const
{
    QString output;
    // -W all adds completed jobs to the list, so the count keeps every job ever given.
    if (!Run(kLpstat, {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), queue_},
             &output))
        return -1;
    return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size();
}

QString PrivateCups::WaitForPdf(int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const QStringList pdfs =
            QDir(OutFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        // Both conditions are needed: a file may appear before its job completes, and -1 from a
        // failing lpstat never passes as zero pending. The first name listed is returned.
        if (!pdfs.isEmpty() && PendingJobs() == 0)
            return QDir(OutFolder()).filePath(pdfs.first());
        QThread::msleep(200);
    }
    return QString();
}

QString PrivateCups::ErrorLog() const
{
    // Only the last 4000 bytes are kept, to bound failure reports; empty when the log cannot be
    // opened.
    QFile log(folder_.filePath(QStringLiteral("log/error_log")));
    if (!log.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(log.readAll().right(4000));
}

bool PrivateCups::Run(const QString& program, const QStringList& arguments, QString* output) const
{
    QProcess process;
    process.setProcessEnvironment(ClientEnvironment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Each tool gets 30 s; its output is read even after a timeout so the caller sees what it
    // printed, and success needs a normal exit with code 0.
    const bool ended = process.waitForFinished(30000);
    *output = QString::fromLocal8Bit(process.readAll());
    return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
