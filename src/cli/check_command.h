#pragma once
// `check`: the data set read whole through a view (core/reading/folder_image.h) and
// held against the rules of core/reading/data_check.h.

#include "cli/table_output.h"
#include "core/reading/data_check.h"
#include "core/reading/folder_image.h"

#include <vector>

// The problems as printed: text gives "<file>: <reason>" a line (the file
// by its full path) and a closing line; CSV and JSON a table of file and
// problem.
QByteArray FormatProblems(const std::vector<DataProblem>& problems, const QString& dataFolder,
                          OutputFormat format);
