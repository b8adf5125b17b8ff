#pragma once
// fendrel-cli's way to the printing module that the billing program loads at
// its first Print: the same file under the program folder, refused unless its
// entry is of this program's version. Loaded only by the commands that draw
// pages, which run under a QGuiApplication.

#include "core/reading/print_module_entry.h"

#include <QString>

// Hands `request` to the module; "" when the pages were made, otherwise why
// not (the module that cannot be loaded, or what it answered).
QString MakePagesThroughModule(const PagesRequest& request);
