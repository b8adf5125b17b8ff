#pragma once
// The Itemize buttons of the main window (Itemize(0) on the client panel,
// Itemize(1) on the charge-rate panel, Itemize(2) on the totals panel) and
// their one handler.

#include <QtGlobal>

class Edit;

// Opens the listing of `index` (0 the selected client's charges, 1 the charge
// rates, 2 the client totals) in a new listing window over the main window,
// builds it there visibly, puts the caret on its last line with the end in
// view, and returns once the user has closed the window. Kinds 1 and 2 fill
// Global::FileList with the listed folder and leave it so until the window
// closes; kind 0 leaves it as it was. A data file that cannot be read stops
// the listing with a message and closes the window.
void Itemize_MouseUp(qint16 index);

// Connects the release of each Itemize button of `edit` to the handler.
void ConnectItemize(Edit& edit);
