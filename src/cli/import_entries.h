#pragma once
// What a file of time recorded elsewhere gives the import (cli/import_csv.h,
// cli/import_timew.h): its entries, each with its place in the file, and
// what is wrong with it, each fault naming the place and the field. Any
// fault refuses the whole import.

#include "core/actions/post_charges.h"

#include <QString>
#include <vector>

struct ImportFault {
    int place = 0; // CSV: the line in the file, from 1; JSON: the interval's position, from 1
    QString field; // the column, or the interval's key
    QString why;
};

struct ImportFile {
    bool json = false; // places are intervals' positions, not lines
    std::vector<ChargeEntry> entries;
    std::vector<int> places; // each entry's place, as ImportFault counts them
    std::vector<ImportFault> faults;
};

// The minutes of an entry from the texts of its hours (empty: none) and
// minutes, each whole digits, within what the window's boxes take; nullopt
// with a fault in `fault` (its field and why, the place left to the caller).
std::optional<std::int64_t> ImportMinutes(const QString& hours, const QString& minutes,
                                          ImportFault* fault);
