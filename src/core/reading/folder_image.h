#pragma once
// Everything the rules of core/reading/data_check.h look at, read through a
// view of the data set.

#include "core/reading/committed_view.h"
#include "core/reading/data_check.h"

// Throws DataFileError.
DataFolderImage ReadDataFolderImage(const CommittedView& view);
