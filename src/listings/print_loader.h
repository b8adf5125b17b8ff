#pragma once
// Print in the listing window, through the printing module (print_entry.h),
// loaded from the program folder at the first call and kept for the rest of
// the run. A module that is missing or cannot be loaded is a print that
// cannot be made: a message says why, and nothing is printed.

#include "listings/print_entry.h"

class QWidget;

void PrintOnDefaultPrinter(QWidget* window, const ListingSource& source);

// Prints through `entry` instead of loading the module: for programs that
// link printing in (nullptr: load the module again at the next call).
void UsePrintEntry(PrintListingEntry entry);
