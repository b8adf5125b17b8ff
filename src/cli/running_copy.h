#pragma once
// Whether the billing program runs on a data folder, asked of the window
// registry through which a second copy of it finds the first. A running copy
// holds the total and the selection in memory, so a command that writes
// must not change the files under it. The data folder's lock keeps out a copy
// that holds it; this finds one that could not take it.

#include <QString>

// True when a copy of the billing program of this user runs with `dataFolder`
// as its data folder, or with a data folder that cannot be told (then it may
// be this one).
bool BillingProgramRunsOn(const QString& dataFolder);
