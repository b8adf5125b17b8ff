#pragma once

#include <QString>

// DataPath + "Tot.dat".
QString TotalFilePath();

// Writes TotalOutstanding into Tot.dat and shows it in the Total label. The
// file is replaced whole and flushed: it holds the old total or the new one,
// never a mix, and exactly 8 bytes afterwards. Closes every data slot first. Throws DataFileError; the label
// is then left as it was.
void SaveTotal();

// Shows TotalOutstanding in the Total label, for actions that write Tot.dat
// within a journaled change and show the total once the change stands.
void ShowTotal();
