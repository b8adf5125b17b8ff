/*
 * Builds the text shown for data-file failures and holds the one process-wide handler for a
 * refused access. EndWithLockMessage passes the lock text to that handler, then ends the process
 * with status 1.
 */
#include "core/disk/data_file_error.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::function<void(const QString&)>& RefusedHandler()
{
    // The default handler is built on first use and writes the message to standard error in the
    // local encoding. SetAccessRefusedHandler replaces it.
    static std::function<void(const QString&)> handler = [](const QString& message) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    };
    return handler;
}

} // namespace

DataFileError::DataFileError(Action action, QString path, int errorNumber)
    : std::runtime_error(QFile::encodeName(path).toStdString() + ": " + std::strerror(errorNumber)),
      action_(action), path_(std::move(path)), errorNumber_(errorNumber)
{
}

QString DataFileError::PlainFault() const
{
    QString what;
    switch (action_) {
    case Action::Open: what = QStringLiteral("cannot be opened"); break;
    case Action::Read: what = QStringLiteral("cannot be read"); break;
    case Action::Write: what = QStringLiteral("cannot be written"); break;
    case Action::Delete: what = QStringLiteral("cannot be deleted"); break;
    }
    return QStringLiteral("The data file \"%1\" %2: %3.")
        .arg(path_, what, QString::fromLocal8Bit(std::strerror(errorNumber_)));
}

QString DataFileError::UserMessage() const
{
    // A fault set by the action wins. Otherwise ELOOP gets its own sentence about the link, and
    // any other reason gets the plain one.
    QString fault = fault_;
    if (fault.isEmpty())
        fault = errorNumber_ == ELOOP
                    ? QStringLiteral("The data file \"%1\" is a link to another place; the "
                                     "program does not open its data files through links.")
                          .arg(path_)
                    : PlainFault();
    QString outcome;
    // A pending undo overrides any outcome the action set.
    if (undoPending_)
        outcome = QStringLiteral("The files could not all be put back yet. Please restart the "
                                 "program: it puts them back as they were when it starts.");
    else if (!outcome_.isEmpty())
        outcome = outcome_;
    else
        outcome = QStringLiteral("Nothing was changed.");
    return fault + QStringLiteral("\r\n\r\n") + outcome;
}

QString LockMessageText()
{
    return QStringLiteral("Error - One of the program's data files cannot be opened !   ")
         + QStringLiteral("\r\n\r\n")
         + QStringLiteral("Either another application has opened it or there is a fault in the "
                          "Windows file locking system.    ")
         + QStringLiteral("\r\n\r\n")
         + QStringLiteral("Please restart your computer.    ");
}

void SetAccessRefusedHandler(std::function<void(const QString&)> handler)
{
    RefusedHandler() = std::move(handler);
}

void ReportAccessRefused(const QString& message)
{
    RefusedHandler()(message);
}

bool IsAccessRefused(int errorNumber)
{
    // EROFS counts too: a read-only file system refuses the write access the data files are opened
    // with.
    return errorNumber == EACCES || errorNumber == EPERM || errorNumber == EROFS;
}

void EndWithLockMessage()
{
    ReportAccessRefused(LockMessageText());
    // _Exit skips destructors and atexit handlers, so nothing else runs once the handler returns.
    std::_Exit(1);
}
