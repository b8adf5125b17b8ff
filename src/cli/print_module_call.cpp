/*
 * Loads the printing entry from the program folder and hands it the request; when loading fails,
 * the answer is a sentence saying nothing was printed.
 */
#include "cli/print_module_call.h"

#include "platform/folders.h"

QString MakePagesThroughModule(const PagesRequest& request)
{
    QString problem;
    const PrintEntry* entry = LoadPrintEntry(ProgramFolder(), &problem);
    if (!entry)
        return QStringLiteral("The printing support of the program cannot be loaded: %1. Nothing "
                              "was printed.")
            .arg(problem.trimmed());
    return entry->pages(request);
}
