/*
 * Builds the ListingPages of each listing kind from a CommittedView. Rates and client totals take
 * one item per file of a folder, from the amount it lists. A client's charges take one item per
 * charge record of its account bytes, with the account's first money as total.
 */
#include "cli/listing_pages.h"

#include "cli/read_commands.h"
#include "core/values/ansi_text.h"
#include "core/values/charge_records.h"
#include "core/values/data_set_names.h"
#include "core/values/layouts.h"

namespace {

ListingPages FolderListing(const CommittedView& view, const QString& folder)
{
    // No heading and no total; items come in the order ForEachListedAmount gives them.
    ListingPages pages;
    ForEachListedAmount(view, folder, [&](QString file, Money value) {
        pages.items.push_back(ListingItem{std::move(file), value});
    });
    return pages;
}

ListingPages ClientListing(const CommittedView& view, const QString& client)
{
    const QByteArray account = AccountBytes(view, client);
    ListingPages pages;
    pages.heading = client;
    ForEachChargeRecord(account, [&](const StoredRecord& record) {
        pages.items.push_back(ListingItem{FromAnsi(record.nameField), record.amount});
    });
    // The total is read from the same account bytes the records came from.
    pages.total = FirstMoneyOf(account);
    return pages;
}

} // namespace

ListingPages ListingPagesOf(const CommittedView& view, ListingKind kind, const QString& client)
{
    switch (kind) {
    case ListingKind::ChargeRates:
        return FolderListing(view, kStaffFolder);
    case ListingKind::ClientTotals: {
        ListingPages pages = FolderListing(view, kClientsFolder);
        pages.total = FirstMoneyOf(view.Look(kTotalFileName, kMoneyBytes).bytes);
        return pages;
    }
    case ListingKind::ClientCharges:
        // Breaking out rather than returning sends this kind, and any value the switch does not
        // name, to ClientListing.
        break;
    }
    return ClientListing(view, client);
}
