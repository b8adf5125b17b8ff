#pragma once
// Printing lives in a module of its own beside the program, loaded at the
// first Print, so that a start does not load the printing libraries (Qt's
// print support, CUPS and what they bring).
//
// The module and the program meet in one place: the PrintEntry of
// core/reading/print_module_entry.h. Everything a print needs from the program
// comes through the PrintRequest; the module binds to none of the program's
// code and keeps a data-file layer and message boxes of its own.

#include "core/reading/print_module_entry.h"

#include <QString>

class QWidget;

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
