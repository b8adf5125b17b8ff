#pragma once
// The printed pages of a listing that the caller has read (fendrel-cli),
// drawn as Print draws them, to a PDF file or a named printer, with no
// window and no message box: whatever goes wrong is returned as a sentence.
//
// A file is written whole under a hidden name beside it and renamed into
// place; on any failure nothing is left there and a file already standing
// under the name is as it was. A printer gets the pages as one job, as Print
// sends them.

#include "core/reading/print_module_entry.h"

// "" when done; otherwise the reason, and nothing was written or sent.
QString MakePages(const PagesRequest& request);
