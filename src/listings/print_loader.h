#pragma once
// Print in the listing window, through the printing module (print_entry.h),
// loaded from the program folder at the first call and kept for the rest of
// the run. A module that is missing, cannot be loaded or is of another
// version is a print that cannot be made: a message says why, and nothing is
// printed.

#include "listings/print_entry.h"

class QWidget;

void PrintOnDefaultPrinter(QWidget* window, const ListingSource& source);

// Prints through `print` instead of loading the module: for programs that
// link printing in (nullptr: load the module again at the next call).
void UsePrintEntry(PrintFunction print);

// The print function of the entry found in the module at `path`, or nullptr
// with the reason in `problem` when there is no entry or it is of another
// version than kPrintEntryVersion.
PrintFunction AcceptedPrintFunction(const PrintEntry* entry, const QString& path,
                                    QString* problem);
