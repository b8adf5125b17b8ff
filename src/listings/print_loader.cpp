#include "listings/print_loader.h"

#include "core/values/global.h"
#include "listings/print_messages.h"
#include "widgets/message_box.h"

#include <QFile>

#include <dlfcn.h>

namespace {

PrintListingEntry loadedEntry = nullptr;

// The module's entry, or nullptr with the reason in `problem`. Every symbol
// is bound at once, so that a module that does not fit this program fails
// here and not part way through a print.
PrintListingEntry LoadEntry(QString* problem)
{
    const QString path = Global::AppPath + QLatin1String(kPrintModuleFile);
    void* module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        *problem = QString::fromLocal8Bit(dlerror());
        return nullptr;
    }
    auto entry = reinterpret_cast<PrintListingEntry>(dlsym(module, kPrintEntryName));
    if (!entry) {
        *problem = QStringLiteral("%1 has no entry %2").arg(path, QLatin1String(kPrintEntryName));
        dlclose(module);
    }
    return entry;
}

} // namespace

void UsePrintEntry(PrintListingEntry entry)
{
    loadedEntry = entry;
}

void PrintOnDefaultPrinter(QWidget* window, const ListingSource& source)
{
    if (!loadedEntry) {
        QString problem;
        loadedEntry = LoadEntry(&problem);
        if (!loadedEntry) {
            ShowMessage(PrintingNotLoadedMessage(problem), QMessageBox::Warning);
            return;
        }
    }
    loadedEntry(window, source);
}
