/*
 * Builds the sentences for a failed print. Each one takes a reason with surrounding whitespace and
 * closing full stops removed, adds the template's own full stop, then a blank line and the
 * nothing-printed outcome.
 */
#include "listings/print_messages.h"

namespace {

const QString kNothingPrinted = QStringLiteral("\r\n\r\n") + kNothingPrintedOutcome;

// A reason from the printing service, without a closing full stop of its own.
QString Reason(QString reason)
{
    reason = reason.trimmed();
    // "Printer offline.." becomes "Printer offline", so the sentence ends "...: Printer offline."
    // with exactly one full stop.
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason;
}

} // namespace

QString NoPrinterMessage(const QString& reason)
{
    return QStringLiteral("There is no default printer to print on: %1.").arg(Reason(reason))
           + kNothingPrinted;
}

QString PrinterFailedMessage(const QString& printer, const QString& reason)
{
    return QStringLiteral("The listing cannot be printed on the printer \"%1\": %2.")
               .arg(printer, Reason(reason))
           + kNothingPrinted;
}

QString PrintingNotLoadedMessage(const QString& reason)
{
    return QStringLiteral("The printing support of the program cannot be loaded: %1.")
               .arg(Reason(reason))
           + kNothingPrinted;
}
