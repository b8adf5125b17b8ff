#pragma once
// The one handler of the three Itemize buttons: the picked client's charges,
// the charge rates, and the client totals.

#include "core/values/listing_kind.h"
#include "core/values/money.h"

#include <QString>

struct DataFolders;
class QWidget;

// What the listings read besides the files: the picked client, its charges to
// date and the total outstanding, as the program holds them.
struct ListingState {
    QString client;
    Money clientBill;
    Money totalOutstanding;
};

// Opens the listing of `kind` in a new listing window over `mainWindow`,
// builds it there visibly, puts the caret on its last line with the end in
// view, and returns once the user has closed the window. Sets Global::ListKind;
// the rates and totals listings fill Global::FileList with the listed folder
// and leave it so until the window closes, the client listing leaves it as it
// was. A data file that cannot be read stops the listing with a message and
// closes the window.
void Itemize(QWidget* mainWindow, ListingKind kind, const DataFolders& folders,
             const ListingState& state);
