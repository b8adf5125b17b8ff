#pragma once
// `check`: the data set read whole through a view (core/reading/folder_image.h) and
// held against the rules of core/reading/data_check.h.

#include "cli/table_output.h"
#include "core/reading/data_check.h"
#include "core/reading/folder_image.h"

#include <vector>

// The findings as printed: text gives "<file>: <reason>" a line (the file
// by its full path; a notice's reason after "Notice: ") and a closing line
// that counts damage and notices apart; CSV and JSON a table of file,
// problem and kind ("damage" or "notice").
QByteArray FormatProblems(const std::vector<DataProblem>& problems, const QString& dataFolder,
                          OutputFormat format);
