/*
 * Keeps the print function for the rest of the run. PrintOnDefaultPrinter loads the module's entry
 * from the program path on the first call, unless UsePrintEntry has set one. It then passes the
 * function a PrintRequest built from the window, the source and the program's message settings.
 */
#include "listings/print_loader.h"

#include "core/disk/data_file_error.h"
#include "core/values/global.h"
#include "widgets/message_box.h"
#include "listings/print_messages.h"

namespace {

// Stays nullptr until a load succeeds or a function is set, so a failed load is tried again at the
// next Print.
PrintFunction loadedPrint = nullptr;

} // namespace

PrintFunction AcceptedPrintFunction(const PrintEntry* entry, const QString& path,
                                    QString* problem)
{
    entry = AcceptedPrintEntry(entry, path, problem);
    return entry ? entry->print : nullptr;
}

void UsePrintEntry(PrintFunction print)
{
    loadedPrint = print;
}

void PrintOnDefaultPrinter(QWidget* window, const ListingSource& source)
{
    if (!loadedPrint) {
        QString problem;
        const PrintEntry* entry = LoadPrintEntry(Global::AppPath, &problem);
        loadedPrint = entry ? entry->print : nullptr;
        if (!loadedPrint) {
            ShowMessage(PrintingNotLoadedMessage(problem), QMessageBox::Warning);
            return;
        }
    }
    PrintRequest request;
    request.window = window;
    // The request points at the caller's source, which is valid only during this call.
    request.source = &source;
    request.title = MessageTitle();
    request.accessRefused = &ReportAccessRefused;
    loadedPrint(request);
}
