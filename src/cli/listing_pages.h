#pragma once
// The listings of the billing program's listing window, read through a view
// of the data set (core/reading/committed_view.h) for the printing module to
// draw: the same items, in the same order, with the same heading and total
// as the window's Print reads.

#include "core/reading/committed_view.h"
#include "core/reading/print_module_entry.h"
#include "core/values/listing_kind.h"

#include <QString>

// The listing of `kind`: every client's charges to date and the total
// outstanding, every rate (no total), or the charge records of `client`
// under its name with its charges to date as total; a client that has no
// account is refused with CommandError.
ListingPages ListingPagesOf(const CommittedView& view, ListingKind kind, const QString& client);
