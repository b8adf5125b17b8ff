#pragma once

// Writes TotalOutstanding into Tot.dat and shows it in the Total label. Closes
// every data slot, so callers call it once their own files are closed. Throws DataFileError.
void SaveTotal();
