// The printing module's one export: the window's Print and the command
// line's pages. The module carries its own data-file
// layer and message boxes (linked in, hidden): the request sets them up as
// the program's before each print.

#include "core/disk/data_file_error.h"
#include "widgets/message_box.h"
#include "listings/pages_out.h"
#include "listings/print_entry.h"
#include "listings/print_listing.h"

namespace {

void PrintRequested(const PrintRequest& request)
{
    SetMessageTitle(request.title);
    SetAccessRefusedHandler(request.accessRefused);
    PrintListing(request.window, *request.source, request.title);
}

} // namespace

extern "C" __attribute__((visibility("default"))) const PrintEntry fendrel_print_entry{
    kPrintEntryVersion, &PrintRequested, &MakePages};
