#include "listings/print_entry.h"
#include "listings/print_listing.h"

extern "C" __attribute__((visibility("default"))) void
fendrel_print_listing(QWidget* window, const ListingSource& source)
{
    PrintListing(window, source);
}
