/*
 * Plans and posts a batch of charge entries. Plan walks the entries in order against a committed
 * view of the data, looking at each rate and account once through Lookups, carrying each client's
 * charges to date and the running total from entry to entry, and building the history records.
 * PlanCharges runs it with a stamp of zeros of the same length as a real one. PostCharges runs it
 * with the real stamp and, when nothing is refused, writes every account, Tot.dat and the history
 * in one journaled change.
 */
#include "core/actions/post_charges.h"

#include "core/actions/history.h"
#include "core/actions/posting.h"
#include "core/disk/data_file.h"
#include "core/journal/journal.h"
#include "core/reading/committed_view.h"
#include "core/values/charge_records.h"
#include "core/values/data_name.h"
#include "core/values/data_set_names.h"
#include "core/values/layouts.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace {

// What one rate or account file holds for the plan, looked at once however
// many entries name it.
struct Looked {
    Refusal refusal;
    Money value = {}; // the rate, or the charges to date as the header holds them
    qint64 length = 0;
};

Looked LookAtRate(const CommittedView& view, const QString& staff)
{
    if (Refusal refusal = CheckDataName(staff, EntryKind::Rate))
        return {refusal.NameFirst(staff)};
    const QString relative = DataFileOf(kStaffFolder, staff);
    const DataEntry rate = view.Look(relative, kMoneyBytes);
    if (Refusal refusal = RefusalOfRateFile(rate, view.DataFolder() + relative))
        return {refusal};
    // Anything but a file left after the check above is refused as a missing rate file of this
    // staff name.
    if (rate.kind != DataEntry::Kind::File)
        return {Refusal(RefusalKind::NoRateFile, staff)};
    return {Refusal(), FirstMoneyOf(rate.bytes), rate.length};
}

Looked LookAtAccount(const CommittedView& view, const QString& client)
{
    if (Refusal refusal = CheckDataName(client, EntryKind::Client))
        return {refusal.NameFirst(client)};
    const QString relative = DataFileOf(kClientsFolder, client);
    const DataEntry account = view.Look(relative, kMoneyBytes);
    if (Refusal refusal = RefusalOfAccountFile(account, view.DataFolder() + relative, client))
        return {refusal};
    return {Refusal(), FirstMoneyOf(account.bytes), account.length};
}

// Each name looked at once, in the order first named.
class Lookups {
public:
    const Looked& Rate(const CommittedView& view, const QString& staff)
    {
        auto found = rates_.find(staff);
        // A refusal is kept too, so every entry naming the same staff is refused alike without a
        // second look.
        if (found == rates_.end())
            found = rates_.insert(staff, LookAtRate(view, staff));
        return *found;
    }
    Looked& Account(const CommittedView& view, const QString& client)
    {
        auto found = accounts_.find(client);
        if (found == accounts_.end()) {
            found = accounts_.insert(client, LookAtAccount(view, client));
            // QHash keeps no order, so `order_` holds the clients in first-named order, the order
            // in which PostCharges keeps and writes them.
            order_.push_back(client);
        }
        return *found;
    }
    const QStringList& Clients() const { return order_; }

private:
    QHash<QString, Looked> rates_;
    QHash<QString, Looked> accounts_;
    QStringList order_;
};

// HistoryTime's text is of one length always.
constexpr qsizetype kMomentChars = 25;

// `time`: the moment's text the history's records are stamped with.
ChargesPlan Plan(const CommittedView& view, const std::vector<ChargeEntry>& entries,
                 Lookups& lookups, const QByteArray& time)
{
    ChargesPlan plan;
    const DataEntry total = view.Look(kTotalFileName, kMoneyBytes);
    plan.oldTotal = total.kind == DataEntry::Kind::File ? FirstMoneyOf(total.bytes) : Money{};
    Money running = plan.oldTotal;
    // The history's bytes as they will be written, whatever stands in for
    // the moment.
    qint64 recordBytes = kHistoryHeader.size();
    plan.amounts.reserve(entries.size());
    // The charges to date of each client as the entries before raise them.
    QHash<QString, Money> bills;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ChargeEntry& entry = entries[i];
        const auto refuse = [&](ChargeField field, const Refusal& refusal) {
            plan.refusals.push_back({i, field, refusal});
        };
        if (entry.client.isEmpty()) {
            refuse(ChargeField::Client, Refusal(RefusalKind::NoClientChosen));
            continue;
        }
        if (entry.staff.isEmpty()) {
            refuse(ChargeField::Staff, Refusal(RefusalKind::NoStaffChosen));
            continue;
        }
        const Looked& rate = lookups.Rate(view, entry.staff);
        if (rate.refusal) {
            refuse(ChargeField::Staff, rate.refusal);
            continue;
        }
        // A trial record with zero charge checks that the staff name fits a charge record before
        // the account is looked at.
        if (!EncodeChargeRecord(ChargeRecord{entry.staff, Money::FromWhole(entry.minutes), Money{}})) {
            refuse(ChargeField::Staff, Refusal(RefusalKind::StaffNameUnfit, entry.staff));
            continue;
        }
        const Looked& account = lookups.Account(view, entry.client);
        if (account.refusal) {
            refuse(ChargeField::Client, account.refusal);
            continue;
        }
        // A client named earlier in the batch carries on from the charges the earlier entries
        // left; the first time, from its header.
        const Money bill = bills.value(entry.client, account.value);
        const Posting posting = AmountsOfPosting(rate.value, entry.minutes, bill, running);
        if (posting.refusal) {
            refuse(ChargeField::Minutes, posting.refusal);
            continue;
        }
        const qsizetype begin = plan.history.size();
        AppendHistoryRecord(plan.history, time,
                            HistoryLine{HistoryAction::Post, entry.client, entry.staff, entry.minutes,
                                        posting.charge, posting.newBill, posting.newTotal, entry.worked});
        // Each record is counted as if stamped with kMomentChars characters, so planning with
        // zeros counts the same bytes as posting with the real time.
        recordBytes += plan.history.size() - begin - time.size() + kMomentChars;
        if (begin == 0) // room once for as many records as long, up to what may be written
            plan.history.reserve(static_cast<qsizetype>(std::min<qint64>(
                kLongestCommitRecord, (plan.history.size() + 16) * qint64(entries.size()))));
        // Past the commit record's limit, this entry is refused and the loop stops, so later
        // entries are not looked at.
        if (recordBytes > kLongestCommitRecord) {
            refuse(ChargeField::Minutes, Refusal(RefusalKind::TooManyCharges));
            break;
        }
        // Updated only after an entry is accepted, so a refused entry does not move the amounts of
        // later ones.
        bills.insert(entry.client, posting.newBill);
        running = posting.newTotal;
        plan.amounts.push_back({posting.charge, posting.newBill, posting.newTotal});
    }
    // One refusal leaves the plan without amounts or history, so nothing can be posted from it.
    if (!plan.refusals.empty()) {
        plan.amounts.clear();
        plan.history.clear();
    }
    return plan;
}

} // namespace

ChargesPlan PlanCharges(const CommittedView& view, const std::vector<ChargeEntry>& entries)
{
    Lookups lookups;
    return Plan(view, entries, lookups, QByteArray(kMomentChars, '0'));
}

ChargesPlan PostCharges(const DataFolders& folders, const std::vector<ChargeEntry>& entries,
                        const QDateTime& moment)
{
    Lookups lookups;
    ChargesPlan plan =
        Plan(CommittedView(folders.data), entries, lookups, HistoryTime(moment).toLatin1());
    // An empty batch returns its empty plan without opening a change.
    if (!plan.refusals.empty() || entries.empty())
        return plan;

    // Each account's new records, in the entries' order, and its last charges to date.
    QHash<QString, QByteArray> records;
    QHash<QString, Money> lastBill;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ChargeEntry& entry = entries[i];
        const ChargeAmounts& amounts = plan.amounts[i];
        // One client's records are joined in the entries' order.
        records[entry.client] += *EncodeChargeRecord(
            ChargeRecord{entry.staff, Money::FromWhole(entry.minutes), amounts.charge});
        // The last insert wins, so each client ends with the charges to date after its last entry.
        lastBill.insert(entry.client, amounts.charges);
    }
    const QStringList& clients = lookups.Clients();
    AllOrNothing(folders.data, [&](JournaledChange& change) {
        std::vector<qint64> lengths;
        lengths.reserve(static_cast<std::size_t>(clients.size()));
        for (const QString& client : clients)
            lengths.push_back(change.KeepHead(DataFileOf(folders.clients, client)));
        change.Keep(folders.TotalFile());
        AppendHistoryRecords(change, folders.data, moment, plan.history);
        change.Begin();
        for (qsizetype i = 0; i < clients.size(); ++i) {
            const QString& client = clients[i];
            // The records are on disk before the header that counts them.
            WriteDataFileInPlace(change.SpotOf(DataFileOf(folders.clients, client)),
                                 {{lengths[static_cast<std::size_t>(i)], records.value(client)},
                                  {0, EncodeMoney(lastBill.value(client))}});
        }
        // The last entry's running total is the total the whole batch leaves.
        OverwriteDataFile(change.SpotOf(folders.TotalFile()),
                          EncodeMoney(plan.amounts.back().total));
    });
    return plan;
}
