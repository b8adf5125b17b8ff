#pragma once
// `check`: the data set read whole through a view (core/reading/committed_view.h) and
// held against the rules of core/reading/data_check.h.

#include "cli/table_output.h"
#include "core/reading/committed_view.h"
#include "core/reading/data_check.h"

#include <vector>

// Everything the rules look at, read through `view`. Throws DataFileError.
DataFolderImage ReadDataFolderImage(const CommittedView& view);

// The problems as printed: text gives "<file>: <reason>" a line (the file
// by its full path) and a closing line; CSV and JSON a table of file and
// problem.
QByteArray FormatProblems(const std::vector<DataProblem>& problems, const QString& dataFolder,
                          OutputFormat format);
