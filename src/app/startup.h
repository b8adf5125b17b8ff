#pragma once
// Start-up of the billing program, in the order the program depends on:
// shared state, data folders, single-copy check (app/only_copy.h), the data
// folder's lock, total, window.

#include "app/only_copy.h"

#include <QString>
#include <optional>

class Edit;
class QObject;

// Reads Tot.dat into TotalOutstanding, creating it holding 0 when it is
// missing or shorter than one value, and cutting it to its first value when
// it is longer. Throws DataFileError.
void LoadTotal();

// Gives the main window `title` and makes it findable by other copies.
void TakeTitle(Edit& edit, const QString& title);
// Both in one: gives the main window its title, or returns false when another
// copy of the program is running (that copy has been brought forward).
bool CheckPreviousInstance(Edit& edit);

// Takes the data folder's lock for the life of `owner`, waiting a few seconds
// for a command of the command line that writes. False when it stayed held:
// the user has been told, and the program must end without touching the data.
bool HoldDataFolder(QObject* owner);

// The start-up's second half, for the first copy, once the application object
// exists: the window under `title`, the data folder's lock, recovery, total.
// Returns the shown main window, or nullptr when the data folder cannot be used.
Edit* OpenMainWindow(const QString& title);

// Runs the whole start-up. Returns the shown main window, or nullptr when this
// copy must end (another copy runs, or the data folder cannot be used).
Edit* Main();
