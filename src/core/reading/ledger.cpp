/*
 * Turns months of the history into a Ledger of compact LedgerLines and answers questions about a
 * client's account from it. LedgerReader is fed months in order through Add, scanning each and
 * keeping a line per record or damaged line, and Finish moves the ledger out; ReadLedger does the
 * whole run. With no client named, every line is kept with its client number and total; with one
 * named, a date for every line goes to `days`, while only that client's lines and damaged lines
 * are kept, each with its position among `days` and its place in its file. Period bounds,
 * LedgerIndex and AccountAtPoint then work on the lines by position.
 */
#include "core/reading/ledger.h"

#include "core/reading/history_reading.h"

#include <algorithm>

namespace {

// A name field that is not all ASCII as the program shows it, in UTF-8.
QByteArray ShownName(QByteArrayView field)
{
    // Invalid UTF-8 comes back as replacement characters, so different byte strings that show
    // alike map to one name.
    return QString::fromUtf8(field).toUtf8();
}

} // namespace

bool StartsAccount(HistoryAction action)
{
    // Only these two begin an account, so nothing stood before such a line.
    return action == HistoryAction::AddClient || action == HistoryAction::RestoreClient;
}

quint32 ClientNumberOf(const HistoryEntry& entry)
{
    // A line wholly in ASCII is numbered by its raw field, skipping the decode; any other by its
    // name as shown.
    return entry.ascii ? ClientNumber(entry.client) : ClientNumber(ShownName(entry.client));
}

void FillLedgerLine(const HistoryEntry& entry, quint32 client, bool withTotal, LedgerLine* line)
{
    line->julianDay = static_cast<qint32>(entry.julianDay);
    line->workedDay = static_cast<qint32>(entry.workedJulianDay);
    line->action = static_cast<quint8>(entry.action);
    line->client = client;
    // Each value present sets its bit in `known`, so an absent amount stays distinct from a zero
    // one.
    const auto keep = [line](quint8 bit, Money* into, const std::optional<Money>& value) {
        if (value) {
            *into = *value;
            line->known |= bit;
        }
    };
    // The total is kept only when asked for; amount and charges only for a line bound to a client.
    if (withTotal)
        keep(LedgerLine::kTotal, &line->total, entry.totalValue);
    if (client != kNoClient) {
        keep(LedgerLine::kAmount, &line->amount, entry.amountValue);
        keep(LedgerLine::kCharges, &line->charges, entry.chargesValue);
    }
}

LedgerReader::LedgerReader(const QString* onlyClient)
    : only_(onlyClient != nullptr), wanted_(onlyClient ? onlyClient->toUtf8() : QByteArray())
{
    // The wanted name's number is found once here, not once per line.
    if (only_)
        wantedNumber_ = ClientNumber(wanted_);
}

void LedgerReader::Add(const ViewedHistoryMonth& month)
{
    std::vector<LedgerLine>& lines = ledger_.lines;
    std::vector<qint32>& days = ledger_.days;
    // Room for every line the program writes (none is shorter than 40
    // bytes), for a year of months like this one, made at once: the lines
    // are many, moving them as the vector grows would cost as much as
    // reading them, and room not used costs nothing.
    const std::size_t room = static_cast<std::size_t>(month.bytes.size() / 40 + 1);
    // For a 400,000-byte month, room is 10,001, and 120,012 more slots are reserved once spare
    // capacity falls short; in the one-client mode the kept lines are few, so only `days` is sized
    // this way.
    if (!only_ && lines.capacity() - lines.size() < room)
        lines.reserve(lines.size() + 12 * room);
    if (only_ && days.capacity() - days.size() < room)
        days.reserve(days.size() + 12 * room);
    // This month's index in `files`, stored with each kept line's place.
    const auto file = static_cast<qint32>(ledger_.files.size());
    ledger_.files.push_back(month.file);
    // A line kept, at the place it has among every line.
    const auto kept = [&](int lineNumber) -> LedgerLine& {
        if (only_) {
            // The line's own index in `days`: its day, sound or damaged, was pushed just before,
            // so it is the last.
            ledger_.positions.push_back(static_cast<quint32>(days.size() - 1));
            ledger_.places.push_back({lineNumber, file});
        }
        return lines.emplace_back();
    };
    const auto damaged = [&](int lineNumber) {
        if (only_)
            days.push_back(kDamagedDay);
        kept(lineNumber).damaged = true;
    };
    // A month whose place holds no regular file counts as one damaged line, numbered 0 since none
    // of its lines was read.
    if (month.kind != DataEntry::Kind::File) {
        damaged(0);
        return;
    }
    ScanHistory(
        month.bytes,
        [&](const HistoryEntry& entry) {
            quint32 client = kNoClient;
            if (!only_) {
                client = ClientNumberOf(entry);
            } else {
                // Every sound line's day is recorded before the client filter, so periods are
                // measured among all lines, not just the client's.
                days.push_back(static_cast<qint32>(entry.julianDay));
                // A line with non-ASCII bytes matches only by its client's shown name, and never
                // with an empty client.
                if (entry.ascii ? entry.client != wanted_
                                : entry.client.isEmpty() || ShownName(entry.client) != wanted_)
                    return;
                client = wantedNumber_;
                ledger_.details.push_back({entry.time.toByteArray(), entry.worked.toByteArray(),
                                           QString::fromUtf8(entry.staff), entry.minutesValue});
            }
            FillLedgerLine(entry, client, !only_, &kept(entry.lineNumber));
        },
        damaged);
}

Ledger LedgerReader::Finish()
{
    return std::move(ledger_);
}

Ledger ReadLedger(const ViewedHistory& history, const QString* onlyClient)
{
    LedgerReader reader(onlyClient);
    for (const ViewedHistoryMonth& month : history.months)
        reader.Add(month);
    return reader.Finish();
}

std::optional<Money> ChangeOf(const LedgerLine& line)
{
    // What the line did to the client's charges: adding starts at zero, reset and delete take the
    // amount away, the other account actions add it, and rate actions change no account.
    switch (line.Action()) {
    case HistoryAction::AddClient:
        return Money{};
    case HistoryAction::ResetClient:
    case HistoryAction::DeleteClient:
        return line.Amount() ? SubtractMoney(Money{}, *line.Amount()) : std::nullopt;
    case HistoryAction::Post:
    case HistoryAction::Recalculate:
    case HistoryAction::RestoreClient:
    case HistoryAction::Repair:
        return line.Amount();
    case HistoryAction::AddRate:
    case HistoryAction::ChangeRate:
    case HistoryAction::DeleteRate:
        break;
    }
    return std::nullopt;
}

std::optional<Money> ChargesAfter(const LedgerLine& line)
{
    // A deleted client's charges are zero after the line, whatever its charges field holds.
    return line.Action() == HistoryAction::DeleteClient ? Money{} : line.Charges();
}

std::optional<Money> ChargesBefore(const LedgerLine& line)
{
    if (StartsAccount(line.Action()))
        return Money{}; // no account stood before it
    const std::optional<Money> after = ChargesAfter(line);
    const std::optional<Money> change = ChangeOf(line);
    if (!after || !change)
        return std::nullopt;
    // For a Post of 12.50 leaving 40.00, before is 27.50; for a DeleteClient of 30.00, after is 0
    // and the change -30.00, so before is 30.00.
    return SubtractMoney(*after, *change);
}

namespace {

// The period's ends among `count` lines, where `dayOf(i)` is the i-th line's
// own date, nullopt for a damaged one.
template <typename DayOf>
std::size_t StartAmong(std::size_t count, std::optional<qint64> sinceDay, DayOf dayOf)
{
    // No lower bound: the period starts at the first line.
    if (!sinceDay)
        return 0;
    // Walking back from the end: the date of the next sound line.
    std::optional<qint64> next;
    std::size_t start = count;
    for (std::size_t i = count; i-- > 0;) {
        const std::optional<qint64> own = dayOf(i);
        // A damaged line takes the date of the next sound line; one after the last sound line has
        // none and counts as inside.
        const std::optional<qint64> day = own ? own : next;
        // For days 5, damaged, 9, 12 and since 8, start ends at 1: the damaged line joins the
        // period its next sound line opens.
        if (!day || *day >= *sinceDay)
            start = i;
        if (own)
            next = own;
    }
    return start;
}

template <typename DayOf>
std::size_t EndAmong(std::size_t count, std::optional<qint64> untilDay, std::size_t start, DayOf dayOf)
{
    if (!untilDay)
        return count;
    std::optional<qint64> previous;
    std::size_t end = start;
    for (std::size_t i = 0; i < count; ++i) {
        const std::optional<qint64> own = dayOf(i);
        const std::optional<qint64> day = own ? own : previous;
        // A damaged line takes the previous sound line's date, and end never falls below `start`;
        // for days 5, damaged, 9, 12 and until 5, end is 2, so a damaged line between two periods
        // falls into both.
        if ((!day || *day <= *untilDay) && i + 1 > end)
            end = i + 1;
        if (own)
            previous = own;
    }
    return end;
}

auto DaysOfLines(const std::vector<LedgerLine>& lines)
{
    return [&lines](std::size_t i) {
        return lines[i].damaged ? std::nullopt : std::optional<qint64>(lines[i].julianDay);
    };
}

auto DaysAmong(const std::vector<qint32>& days)
{
    return [&days](std::size_t i) {
        return days[i] == kDamagedDay ? std::nullopt : std::optional<qint64>(days[i]);
    };
}

} // namespace

std::size_t PeriodStart(const std::vector<LedgerLine>& lines, std::optional<qint64> sinceDay)
{
    return StartAmong(lines.size(), sinceDay, DaysOfLines(lines));
}

std::size_t PeriodEnd(const std::vector<LedgerLine>& lines, std::optional<qint64> untilDay,
                      std::size_t start)
{
    return EndAmong(lines.size(), untilDay, start, DaysOfLines(lines));
}

std::size_t PeriodStart(const std::vector<qint32>& days, std::optional<qint64> sinceDay)
{
    return StartAmong(days.size(), sinceDay, DaysAmong(days));
}

std::size_t PeriodEnd(const std::vector<qint32>& days, std::optional<qint64> untilDay,
                      std::size_t start)
{
    return EndAmong(days.size(), untilDay, start, DaysAmong(days));
}

LedgerIndex::LedgerIndex(const std::vector<LedgerLine>& lines) : lines_(lines)
{
    // Each client's positions counted first, so that each list is made once.
    std::vector<quint32> counts;
    for (const LedgerLine& line : lines) {
        if (line.damaged || line.client == kNoClient)
            continue;
        if (line.client >= counts.size())
            counts.resize(line.client + 1);
        ++counts[line.client];
    }
    byClient_.resize(counts.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LedgerLine& line = lines[i];
        if (line.damaged) {
            // Positions go in ascending order, which the binary search in DamagedBetween relies
            // on.
            damaged_.push_back(i);
            continue;
        }
        if (line.client == kNoClient)
            continue;
        std::vector<quint32>& own = byClient_[line.client];
        if (own.empty()) {
            // A client is listed on its first line, so clients_ holds them in order of first
            // appearance.
            clients_.push_back(ClientName(line.client));
            own.reserve(counts[line.client]);
        }
        own.push_back(static_cast<quint32>(i));
    }
}

const std::vector<quint32>& LedgerIndex::LinesOf(const QByteArray& client) const
{
    // A static empty list, so the reference returned for a client with no lines stays valid.
    static const std::vector<quint32> none;
    const quint32 number = KnownClientNumber(client);
    // An unknown name, or one numbered but never seen among these lines, has no lines.
    return number != kNoClient && number < byClient_.size() ? byClient_[number] : none;
}

bool LedgerIndex::DamagedBetween(std::size_t from, std::size_t to) const
{
    const auto first = std::lower_bound(damaged_.begin(), damaged_.end(), from);
    // True when a damaged line lies in [from, to): the first at or after `from` is checked against
    // `to`.
    return first != damaged_.end() && *first < to;
}

AccountAt AccountAtPoint(const LedgerIndex& index, const QByteArray& client, std::size_t point,
                         std::optional<Money> now)
{
    const std::vector<LedgerLine>& lines = index.Lines();
    const std::vector<quint32>& own = index.LinesOf(client);
    // The client's first line at or after `point`; the one before it, if any, is the last before
    // `point`.
    const auto next = std::lower_bound(own.begin(), own.end(), point);
    AccountSide before, after;
    if (next != own.begin()) {
        const std::size_t previous = *(next - 1);
        // The last own line speaks for `point` only if no damaged line lies between them, since a
        // damaged line could have been the client's.
        before.vouched = !index.DamagedBetween(previous + 1, point);
        before.account.stands = lines[previous].Action() != HistoryAction::DeleteClient;
        before.account.charges = ChargesAfter(lines[previous]);
    }
    // Before the history's first line it cannot vouch for anything.
    const bool reached = point > 0 || lines.empty();
    if (next != own.end()) {
        after.vouched = reached && !index.DamagedBetween(point, *next);
        // The next own line tells what stood before it: nothing if it starts an account, else the
        // charges it started from.
        after.account.stands = !StartsAccount(lines[*next].Action());
        after.account.charges = ChargesBefore(lines[*next]);
    } else {
        after.vouched = reached && !index.DamagedBetween(point, lines.size());
        // With no later line the present state speaks: an absent `now` means the account no longer
        // stands.
        after.account.stands = now.has_value();
        after.account.charges = now.value_or(Money{});
    }
    return AccountFromSides(before, after);
}

AccountAt AccountFromSides(const AccountSide& before, const AccountSide& after)
{
    // Both sides vouched yet disagreeing, such as 40.00 after the last line and 55.00 before the
    // next: standing is taken from before, the charges left unknown.
    if (before.vouched && after.vouched && before.account.charges != after.account.charges)
        return {before.account.stands, std::nullopt}; // a change the history does not tell of
    if (before.vouched && before.account.charges)
        return before.account;
    if (after.vouched && after.account.charges)
        return after.account;
    // Whether it stood is not vouched for either: it is shown, as not known.
    return {before.vouched ? before.account.stands : !after.vouched || after.account.stands,
            std::nullopt};
}
