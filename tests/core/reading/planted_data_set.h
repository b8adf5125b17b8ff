#pragma once
// A data set planted in a temporary folder for the reading tests: a sound
// one, with each row's changes over it and a journal beside it.

#include "support/file_layouts.h"
#include "support/test_files.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A month's line of the history, as the sound data set holds it.
inline const QByteArray kPlantedLine =
    "2026-12-01T09:00:00+01:00,post,Acme,Admin,20,20.00,95.00,107.50\r\n";

// Tot.dat 107.50; clients Acme (95.00: Design 1:00 75.00, Admin 0:20 20.00),
// Beta (0.00) and Gamma (12.50: Admin 0:12 12.50); rates Design (75.00) and
// Admin (60.00); one month of history (.history/2026-12.csv) of one line.
FolderSnapshot SoundDataSet();

// In a change, leaves the path out of the sound data set.
inline const QByteArray kLeftOut = "<left out>";

// Plants the sound data set with `changes` over it in `dir`, and `journal` as
// its journal (none when empty); returns the data folder, ending in '/'.
QString PlantDataSet(const QTemporaryDir& dir, const FolderSnapshot& changes,
                     const QByteArray& journal = {});
