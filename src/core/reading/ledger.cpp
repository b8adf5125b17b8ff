#include "core/reading/ledger.h"

#include "core/reading/history_reading.h"

#include <algorithm>

namespace {

// A name field as the program shows it, in UTF-8.
QByteArray ClientKey(QByteArrayView field, bool ascii)
{
    return ascii ? field.toByteArray() : QString::fromUtf8(field).toUtf8();
}

bool StartsAccount(HistoryAction action)
{
    return action == HistoryAction::AddClient || action == HistoryAction::RestoreClient;
}

} // namespace

LedgerReader::LedgerReader(const QString* onlyClient)
    : only_(onlyClient != nullptr), wanted_(onlyClient ? onlyClient->toUtf8() : QByteArray())
{
}

QByteArray LedgerReader::Named(QByteArrayView field, bool ascii)
{
    if (!ascii)
        return *names_.insert(ClientKey(field, false));
    const auto found = names_.constFind(QByteArray::fromRawData(field.data(), field.size()));
    return found != names_.cend() ? *found : *names_.insert(field.toByteArray());
}

void LedgerReader::Add(const ViewedHistoryMonth& month)
{
    std::vector<LedgerLine>& lines = ledger_.lines;
    // Room for every line the program writes (none is shorter than 40
    // bytes), for a year of months like this one, made at once: the lines
    // are many, moving them as the vector grows would cost as much as
    // reading them, and room not used costs nothing.
    const std::size_t room = static_cast<std::size_t>(month.bytes.size() / 40 + 1);
    if (lines.capacity() - lines.size() < room)
        lines.reserve(lines.size() + 12 * room);
    const int file = static_cast<int>(ledger_.files.size());
    ledger_.files.push_back(month.file);
    const auto damaged = [&](int lineNumber) {
        LedgerLine& line = lines.emplace_back();
        line.damaged = true;
        line.file = file;
        line.lineNumber = lineNumber;
    };
    if (month.kind != DataEntry::Kind::File) {
        damaged(0);
        return;
    }
    ScanHistory(
        month.bytes,
        [&](const HistoryEntry& entry) {
            LedgerLine& line = lines.emplace_back();
            line.julianDay = entry.julianDay;
            line.workedDay = entry.workedJulianDay;
            line.action = entry.action;
            line.file = file;
            line.lineNumber = entry.lineNumber;
            const auto keep = [&line](quint8 bit, Money* into, const std::optional<Money>& value) {
                if (value) {
                    *into = *value;
                    line.known |= bit;
                }
            };
            if (!only_) {
                if (!entry.client.isEmpty())
                    line.client = Named(entry.client, entry.ascii);
                keep(LedgerLine::kTotal, &line.total, entry.totalValue);
            } else if (entry.ascii ? entry.client == wanted_
                                   : !entry.client.isEmpty() && ClientKey(entry.client, false) == wanted_) {
                line.client = wanted_;
                line.detail = static_cast<int>(ledger_.details.size());
                ledger_.details.push_back(
                    {entry.time.toByteArray(), entry.worked.toByteArray(),
                     QString::fromUtf8(entry.staff), entry.minutesValue});
            }
            if (!line.client.isEmpty()) {
                keep(LedgerLine::kAmount, &line.amount, entry.amountValue);
                keep(LedgerLine::kCharges, &line.charges, entry.chargesValue);
            }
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
    switch (line.action) {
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
    return line.action == HistoryAction::DeleteClient ? Money{} : line.Charges();
}

std::optional<Money> ChargesBefore(const LedgerLine& line)
{
    if (StartsAccount(line.action))
        return Money{}; // no account stood before it
    const std::optional<Money> after = ChargesAfter(line);
    const std::optional<Money> change = ChangeOf(line);
    if (!after || !change)
        return std::nullopt;
    return SubtractMoney(*after, *change);
}

std::size_t PeriodStart(const std::vector<LedgerLine>& lines, std::optional<qint64> sinceDay)
{
    if (!sinceDay)
        return 0;
    // Walking back from the end: the date of the next sound line.
    std::optional<qint64> next;
    std::size_t start = lines.size();
    for (std::size_t i = lines.size(); i-- > 0;) {
        const LedgerLine& line = lines[i];
        const std::optional<qint64> day = line.damaged ? next : std::optional(line.julianDay);
        if (!day || *day >= *sinceDay)
            start = i;
        if (!line.damaged)
            next = line.julianDay;
    }
    return start;
}

std::size_t PeriodEnd(const std::vector<LedgerLine>& lines, std::optional<qint64> untilDay,
                      std::size_t start)
{
    if (!untilDay)
        return lines.size();
    std::optional<qint64> previous;
    std::size_t end = start;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LedgerLine& line = lines[i];
        const std::optional<qint64> day = line.damaged ? previous : std::optional(line.julianDay);
        if ((!day || *day <= *untilDay) && i + 1 > end)
            end = i + 1;
        if (!line.damaged)
            previous = line.julianDay;
    }
    return end;
}

LedgerIndex::LedgerIndex(const std::vector<LedgerLine>& lines) : lines_(lines)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LedgerLine& line = lines[i];
        if (line.damaged) {
            damaged_.push_back(i);
            continue;
        }
        if (line.client.isEmpty())
            continue;
        auto found = byClient_.find(line.client);
        if (found == byClient_.end()) {
            clients_.push_back(line.client);
            found = byClient_.insert(line.client, {});
        }
        found->push_back(i);
    }
}

const std::vector<std::size_t>& LedgerIndex::LinesOf(const QByteArray& client) const
{
    static const std::vector<std::size_t> none;
    const auto found = byClient_.constFind(client);
    return found == byClient_.cend() ? none : *found;
}

bool LedgerIndex::DamagedBetween(std::size_t from, std::size_t to) const
{
    const auto first = std::lower_bound(damaged_.begin(), damaged_.end(), from);
    return first != damaged_.end() && *first < to;
}

AccountAt AccountAtPoint(const LedgerIndex& index, const QByteArray& client, std::size_t point,
                         std::optional<Money> now)
{
    const std::vector<LedgerLine>& lines = index.Lines();
    const std::vector<std::size_t>& own = index.LinesOf(client);
    const auto next = std::lower_bound(own.begin(), own.end(), point);
    AccountAt before, after;
    bool fromBefore = false, fromAfter = false;
    if (next != own.begin()) {
        const std::size_t previous = *(next - 1);
        fromBefore = !index.DamagedBetween(previous + 1, point);
        before.stands = lines[previous].action != HistoryAction::DeleteClient;
        before.charges = ChargesAfter(lines[previous]);
    }
    // Before the history's first line it cannot vouch for anything.
    const bool reached = point > 0 || lines.empty();
    if (next != own.end()) {
        fromAfter = reached && !index.DamagedBetween(point, *next);
        after.stands = !StartsAccount(lines[*next].action);
        after.charges = ChargesBefore(lines[*next]);
    } else {
        fromAfter = reached && !index.DamagedBetween(point, lines.size());
        after.stands = now.has_value();
        after.charges = now.value_or(Money{});
    }
    if (fromBefore && fromAfter && before.charges != after.charges)
        return {before.stands, std::nullopt}; // a change the history does not tell of
    if (fromBefore && before.charges)
        return before;
    if (fromAfter && after.charges)
        return after;
    // Whether it stood is not vouched for either: it is shown, as not known.
    return {fromBefore ? before.stands : !fromAfter || after.stands, std::nullopt};
}
