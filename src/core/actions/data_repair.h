#pragma once
// `check --repair`'s writing part: the headers and Tot.dat that a check
// (core/reading/data_check.h) found wrong are rewritten from what the files hold,
// all or nothing under the journal (core/journal/journal.h). What needs a person (a
// cut record, a short rate file, a link, a name) is left as it is. Putting
// back a pending change and removing leftovers is start-up's recovery
// (RecoverInterruptedChange), run before the folder is read.

#include "core/reading/data_check.h"
#include "core/values/data_path.h"

#include <QDateTime>
#include <vector>

// Rewrites the header of each account with a Header problem to the sum of
// its records, and Tot.dat to the sum of the headers as they then stand
// (when it fits in Money and differs, or Tot.dat is not 8 bytes). `image` is
// the folder as read for `problems`, with no journal pending. Each file
// mended gets its history line (core/actions/history.h), dated `moment`. Returns the
// problems mended, in order. Throws DataFileError with every file as before
// (or, when even that could not be finished, marked undoPending).
std::vector<DataProblem> MendHeadersAndTotal(const DataFolders& folders,
                                             const DataFolderImage& image,
                                             const std::vector<DataProblem>& problems,
                                             const QDateTime& moment);
