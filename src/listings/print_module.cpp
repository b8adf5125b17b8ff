// The printing module's one export: the window's Print and the command
// line's pages. The module carries its own data-file
// layer and message boxes (linked in, hidden): the request sets them up as
// the program's before each print.

#include "core/disk/data_file_error.h"
#include "widgets/message_box.h"
#include "listings/pages_out.h"
#include "listings/print_entry.h"
#include "listings/print_listing.h"

#include <QGuiApplication>

#include <memory>

namespace {

void PrintRequested(const PrintRequest& request)
{
    SetMessageTitle(request.title);
    SetAccessRefusedHandler(request.accessRefused);
    PrintListing(request.window, *request.source, request.title);
}

// The command line makes no application of its own, so that its other
// commands never load Qt's GUI library: its pages are drawn under one made
// here for the call (on the platform its environment names).
QString PagesRequested(const PagesRequest& request)
{
    static int argc = 1;
    static char name[] = "fendrel-cli";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QGuiApplication> application;
    if (!QCoreApplication::instance())
        application = std::make_unique<QGuiApplication>(argc, argv);
    return MakePages(request);
}

} // namespace

extern "C" __attribute__((visibility("default"))) const PrintEntry fendrel_print_entry{
    kPrintEntryVersion, &PrintRequested, &PagesRequested};
