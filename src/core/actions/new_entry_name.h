#pragma once
// Whether a name may become a new entry of the clients or staff folder.

#include "core/values/data_name.h"
#include "core/values/refusal.h"

#include <QString>

// Why `name` cannot be a new entry of `kind` in `folder` (a path ending in
// '/'): a name the program could not write, or one the folder already lists.
// A name that differs from a listed one only in letter case is a duplicate:
// where the data comes from, both are one file. Throws DataFileError when the
// folder cannot be listed.
Refusal CheckNewName(const QString& folder, const QString& name, EntryKind kind);
