#include "listings/print_loader.h"

#include "core/disk/data_file_error.h"
#include "core/values/global.h"
#include "widgets/message_box.h"
#include "listings/print_messages.h"

#include <QFile>

#include <dlfcn.h>

namespace {

PrintFunction loadedPrint = nullptr;

// The module's print function, or nullptr with the reason in `problem`.
// Every symbol is bound at once, so that a module that does not fit this
// program fails here and not part way through a print.
PrintFunction LoadPrint(QString* problem)
{
    const QString path = Global::AppPath + QLatin1String(kPrintModuleFile);
    void* module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        *problem = QString::fromLocal8Bit(dlerror());
        return nullptr;
    }
    const PrintFunction print = AcceptedPrintFunction(
        static_cast<const PrintEntry*>(dlsym(module, kPrintEntryName)), path, problem);
    if (!print)
        dlclose(module);
    return print;
}

} // namespace

PrintFunction AcceptedPrintFunction(const PrintEntry* entry, const QString& path,
                                    QString* problem)
{
    if (!entry) {
        *problem = QStringLiteral("%1 has no entry %2").arg(path, QLatin1String(kPrintEntryName));
        return nullptr;
    }
    if (entry->version != kPrintEntryVersion) {
        *problem = QStringLiteral("%1 is a printing module of version %2; this program needs "
                                  "version %3")
                       .arg(path)
                       .arg(entry->version)
                       .arg(kPrintEntryVersion);
        return nullptr;
    }
    return entry->print;
}

void UsePrintEntry(PrintFunction print)
{
    loadedPrint = print;
}

void PrintOnDefaultPrinter(QWidget* window, const ListingSource& source)
{
    if (!loadedPrint) {
        QString problem;
        loadedPrint = LoadPrint(&problem);
        if (!loadedPrint) {
            ShowMessage(PrintingNotLoadedMessage(problem), QMessageBox::Warning);
            return;
        }
    }
    PrintRequest request;
    request.window = window;
    request.source = &source;
    request.title = MessageTitle();
    request.accessRefused = &ReportAccessRefused;
    loadedPrint(request);
}
