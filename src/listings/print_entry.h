#pragma once
// Printing lives in a module of its own beside the program, loaded at the
// first Print, so that a start does not load the printing libraries (Qt's
// print support, CUPS and what they bring).
//
// The module and the program meet in one place: a PrintEntry that the module
// exports under kPrintEntryName. Everything a print needs from the program
// comes through the PrintRequest; the module binds to none of the program's
// code and keeps a data-file layer and message boxes of its own. The program
// calls a module only when its entry carries the program's kPrintEntryVersion.

#include "core/reading/listing.h"

#include <QString>

class QWidget;

// Raised whenever PrintRequest, PrintEntry (but its first member),
// ListingSource or what the entry does with them changes: a module built
// against another layout is refused, never called.
inline constexpr int kPrintEntryVersion = 1;

// One print, as the program hands it over. The module prints the listing as
// print_listing.h describes and returns when it is done or abandoned.
struct PrintRequest {
    QWidget* window = nullptr;           // the listing window: owns the progress dialog
    const ListingSource* source = nullptr;
    // The title of the program's message boxes, also the progress dialog's;
    // trimmed, the job's name.
    QString title;
    // The program's handling of a data file whose access is refused (the lock
    // message); the program ends once it returns.
    void (*accessRefused)(const QString& message) = nullptr;
};

using PrintFunction = void (*)(const PrintRequest& request);

struct PrintEntry {
    int version; // stays the first member in every version, so it can be checked
    PrintFunction print;
};

// The module's file under the program folder (in a folder of its own, out of
// the linker's search), and the name of its entry.
inline constexpr char kPrintModuleFile[] = "plugins/fendrel-print.so";
inline constexpr char kPrintEntryName[] = "fendrel_print_entry";
