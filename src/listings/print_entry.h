#pragma once
// Printing lives in a module of its own beside the program, loaded at the
// first Print, so that a start does not load the printing libraries (Qt's
// print support, CUPS and what they bring). The module's one entry, looked
// up by name, prints a listing as print_listing.h describes.

#include "core/reading/listing.h"

class QWidget;

using PrintListingEntry = void (*)(QWidget* window, const ListingSource& source);

// The module's file under the program folder (in a folder of its own, out of
// the linker's search), and the name of its entry.
inline constexpr char kPrintModuleFile[] = "plugins/fendrel-print.so";
inline constexpr char kPrintEntryName[] = "fendrel_print_listing";

// The entry itself, in the module (and in programs that link printing in).
extern "C" void fendrel_print_listing(QWidget* window, const ListingSource& source);
