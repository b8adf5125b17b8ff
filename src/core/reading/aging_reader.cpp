/*
 * Ages every account from history read line by line through Add, keeping for each client number
 * only its last line within the period, the run of dated changes ending there, and its first line
 * beyond. Sound and Damaged give each line a position from count_ and move point_ past every line
 * within the period, and Commit folds a sound line within the period into its client's run. At and
 * Aged rebuild from that state what BalancesAt and AgeCharges give over the whole ledger. Finish
 * returns nullopt once wholeLedger_ is set, so every month must be added before it is called.
 */
#include "core/reading/aging_reader.h"

#include "core/reading/client_numbers.h"
#include "core/reading/history_reading.h"

#include <QSet>

#include <algorithm>
#include <cstdint>

namespace {

// The size of a change, in units.
std::uint64_t SizeOf(Money change)
{
    return change.units < 0 ? 0 - static_cast<std::uint64_t>(change.units)
                            : static_cast<std::uint64_t>(change.units);
}

} // namespace

AgingReader::AgingReader(std::optional<qint64> untilDay, qint64 atDay) : until_(untilDay), atDay_(atDay)
{
}

void AgingReader::Add(const ViewedHistoryMonth& month)
{
    // A month that is not a plain file cannot be scanned and counts as one damaged line.
    if (month.kind != DataEntry::Kind::File) {
        Damaged();
        return;
    }
    ScanHistory(
        month.bytes,
        [this](const HistoryEntry& entry) {
            LedgerLine line;
            FillLedgerLine(entry, ClientNumberOf(entry), false, &line);
            Sound(line);
        },
        [this](int) { Damaged(); });
}

void AgingReader::Damaged()
{
    const std::size_t position = count_++;
    // A damaged line lies wherever its sound neighbours allow: within the
    // period unless the sound line before it lies beyond.
    if (!until_ || !previousDay_ || *previousDay_ <= *until_) {
        // A line within the period read after one beyond it breaks the single cut the forward
        // reading relies on, so aging falls to the whole ledger.
        wholeLedger_ |= beyond_;
        point_ = position + 1;
        lastDamaged_ = position;
    } else {
        beyond_ = true;
        damagedBeyond_ = true;
    }
}

void AgingReader::Sound(const LedgerLine& line)
{
    const std::size_t position = count_++;
    previousDay_ = line.julianDay;
    // Lines naming no client keep no Client entry.
    if (line.client != kNoClient && line.client >= clients_.size())
        clients_.resize(line.client + 1);
    Client* client = line.client != kNoClient ? &clients_[line.client] : nullptr;
    // A client's first naming, within or beyond the period, fixes its place in named_, which
    // Finish walks for clients gone from the files.
    if (client && !client->seen && !client->later)
        named_.push_back(line.client);
    if (!until_ || line.julianDay <= *until_) {
        wholeLedger_ |= beyond_;
        point_ = position + 1;
        if (client)
            Commit(*client, line);
        return;
    }
    beyond_ = true;
    // Only the first line beyond is kept: vouched unless a damaged line beyond came first, its
    // account standing unless that line starts one, at the charges before it.
    if (client && !client->later) {
        client->later = true;
        client->after.vouched = !damagedBeyond_;
        client->after.account = {!StartsAccount(line.Action()), ChargesBefore(line)};
    }
}

void AgingReader::Commit(Client& client, const LedgerLine& line)
{
    // The line Sound has just counted.
    const std::size_t position = count_ - 1;
    const std::optional<Money> change = DatedChange(line);
    if (!change) {
        // A line that dates no change ends the run; the next dated change starts a new one.
        client.runLength = 0;
    } else {
        // The run goes on where nothing stands between the two lines and
        // the charges after the one are the charges before the other.
        const bool goesOn = client.runLength > 0
                         && !(lastDamaged_ && *lastDamaged_ > client.last)
                         && client.chargesAfter == ChargesBefore(line);
        if (!goesOn) {
            client.runLength = 0;
            client.byAge.fill(Money{});
            client.dated = Money{};
            client.runSize = 0;
        }
        // While the changes' sizes sum within Money's range, no partial sum
        // the whole ledger's walk back makes can leave it, so the sums made
        // going forward are the ones it makes.
        const std::uint64_t size = SizeOf(*change);
        wholeLedger_ |= size > static_cast<std::uint64_t>(INT64_MAX) - client.runSize;
        // runSize stops at INT64_MAX: with runSize at INT64_MAX - 5 and a change of 10,
        // wholeLedger_ is set and runSize becomes INT64_MAX.
        client.runSize += std::min(size, static_cast<std::uint64_t>(INT64_MAX) - client.runSize);
        // The band comes from the days between atDay_ and the line's age day.
        Money& band = client.byAge[static_cast<std::size_t>(AgeBand(atDay_ - line.AgeDay()))];
        band = AddMoney(band, *change).value_or(Money{});
        client.dated = AddMoney(client.dated, *change).value_or(Money{});
        ++client.runLength;
    }
    client.seen = true;
    client.deleted = line.Action() == HistoryAction::DeleteClient;
    client.last = position;
    client.chargesAfter = ChargesAfter(line);
}

const AgingReader::Client* AgingReader::Find(const QByteArray& name) const
{
    const quint32 number = KnownClientNumber(name);
    return number != kNoClient && number < clients_.size() ? &clients_[number] : nullptr;
}

AccountAt AgingReader::At(const Client* client, std::optional<Money> now) const
{
    AccountSide before, after;
    if (client && client->seen) {
        // Its last line vouches only when no damaged line within the period lies after it.
        before.vouched = !(lastDamaged_ && *lastDamaged_ > client->last);
        before.account = {!client->deleted, client->chargesAfter};
    }
    // Before the history's first line it cannot vouch for anything.
    const bool reached = point_ > 0 || count_ == 0;
    if (client && client->later) {
        after = client->after;
        after.vouched = reached && after.vouched;
    } else {
        after.vouched = reached && !damagedBeyond_;
        // Without a line beyond, the account stands only if it is among the files' accounts now,
        // at their charges.
        after.account = {now.has_value(), now.value_or(Money{})};
    }
    return AccountFromSides(before, after);
}

AgedCharges AgingReader::Aged(const Client* client, std::optional<Money> charges) const
{
    AgedCharges aged;
    aged.charges = charges;
    if (!charges)
        return aged;
    Money dated;
    // Dated back from the period's end: from its last line, when nothing
    // stands after it and the charges after it are these.
    if (client && client->seen && client->runLength > 0
        && !(lastDamaged_ && *lastDamaged_ > client->last) && client->chargesAfter == *charges) {
        aged.byAge = client->byAge;
        dated = client->dated;
    }
    // Charges 100 with 70 dated leave 30 undated.
    aged.undated = SubtractMoney(*charges, dated).value_or(Money{});
    return aged;
}

std::optional<std::vector<AgedAccount>> AgingReader::Finish(const std::vector<AccountNow>& now) const
{
    if (wholeLedger_)
        return std::nullopt;
    std::vector<AgedAccount> accounts;
    accounts.reserve(now.size());
    // Without a period's end, each account of now is aged at its present charges.
    if (!until_) {
        for (const AccountNow& account : now)
            accounts.push_back({account.client, Aged(Find(account.client), account.charges)});
        return accounts;
    }
    QSet<QByteArray> seen;
    seen.reserve(static_cast<qsizetype>(now.size()));
    for (const AccountNow& account : now) {
        seen.insert(account.client);
        const Client* client = Find(account.client);
        const AccountAt at = At(client, account.charges);
        if (at.stands)
            accounts.push_back({account.client, Aged(client, at.charges)});
    }
    // Clients the history named that now lacks, in first-named order, as BalancesAt's second pass
    // lists them.
    for (const quint32 number : named_) {
        const QByteArray& name = ClientName(number);
        if (seen.contains(name))
            continue;
        const AccountAt at = At(&clients_[number], std::nullopt);
        if (at.stands)
            accounts.push_back({name, Aged(&clients_[number], at.charges)});
    }
    return accounts;
}
