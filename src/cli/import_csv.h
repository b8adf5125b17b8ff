#pragma once
// Reading a CSV file of time recorded elsewhere (RFC 4180, UTF-8, lines
// ended by CR LF or LF, quoted fields with doubled quotes). The first line
// that is not blank names the columns, in any order and any letter case:
// `client`, `staff`, `minutes` (and `hours`, added to them when present),
// and either `date` (YYYY-MM-DD) and `time` (HH:MM), or `datetime` (ISO
// 8601, local unless it gives an offset). Other columns are not read; blank
// lines are skipped.

#include "cli/import_entries.h"

#include <QByteArray>

ImportFile ReadCsvImport(const QByteArray& bytes);
