#pragma once
// The three itemized listings, numbered as the Itemize buttons are.

#include <QtGlobal>

enum class ListingKind : qint16 {
    ClientCharges = 0, // the picked client's charge records
    ChargeRates = 1,   // every rate file's rate
    ClientTotals = 2,  // every client's charges to date, and the total outstanding
};
