#pragma once
// Reading Timewarrior's export (`timew export`): a JSON array of intervals,
// each with `start` and `end` as UTC times ("20261201T090000Z") and `tags`.
// The client and the staff member or department are the one tag of each
// that begins with its prefix, the prefix taken off. The minutes are the
// interval's length in whole minutes, half a minute rounded up; the time
// worked is its start, in local time. An interval without `end` is still
// running and refused.

#include "cli/import_entries.h"

#include <QByteArray>
#include <QString>

// Whether the bytes are a JSON array: '[' is the first byte that is not blank.
bool IsJsonArray(const QByteArray& bytes);

ImportFile ReadTimewImport(const QByteArray& bytes, const QString& clientTag,
                           const QString& staffTag);
