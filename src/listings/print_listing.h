#pragma once
// Printing a listing on the default printer, with no dialog.
//
// The listing is read again from its sources, never taken from the listing
// box: for the client listing the selected client's account file, for the
// other two the file names listed when the listing was made, each file read
// for its amount, and the totals held in memory. Its pages are drawn whole
// into a PDF file before anything reaches the printer, and sent as one job.
//
// A data file that cannot be read, no default printer, or a printer that
// refuses the job: the job is abandoned, a message names the file or the
// printer and the reason, and nothing at all is printed. The program and the
// listing window go on.

#include "core/reading/listing.h"
#include "listings/print_pages.h"

#include <QString>

class QWidget;

// The printed form of a listing read from `source`.
PrintedListing PrintedListingOf(const ListingSource& source);

// Prints the listing read from `source`. `window` owns the progress dialog of
// a long print; `title` is the dialog's and, trimmed, the job's name.
void PrintListing(QWidget* window, const ListingSource& source, const QString& title);
