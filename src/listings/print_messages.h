#pragma once
// What a print that could not be made says. Every one ends in "Nothing was
// printed.": printing changes no file.

#include <QString>

inline const QString kNothingPrintedOutcome = QStringLiteral("Nothing was printed.");

QString NoPrinterMessage(const QString& reason);
QString PrinterFailedMessage(const QString& printer, const QString& reason);
// The printing module (see print_loader.h) is missing or cannot be loaded.
QString PrintingNotLoadedMessage(const QString& reason);
