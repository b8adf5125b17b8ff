/*
 * Answers from a LedgerIndex which accounts stood at a point between lines and at what charges,
 * the total outstanding then, and how charges split into age bands. BalancesAt asks AccountAtPoint
 * about each account of now, then about each client the index names that now lacks. AgeCharges
 * walks a client's own lines back from the point, dating each change by its line while the charges
 * still join up.
 */
#include "core/reading/balances_at.h"

#include <QSet>

#include <algorithm>

std::vector<BalanceAt> BalancesAt(const LedgerIndex& index, const std::vector<AccountNow>& now,
                                  std::size_t point)
{
    std::vector<BalanceAt> balances;
    balances.reserve(now.size());
    QSet<QByteArray> seen;
    seen.reserve(static_cast<qsizetype>(now.size()));
    for (const AccountNow& account : now) {
        // seen keeps the second pass from listing a client twice.
        seen.insert(account.client);
        const AccountAt at = AccountAtPoint(index, account.client, point, account.charges);
        if (at.stands)
            balances.push_back({account.client, at.charges});
    }
    for (const QByteArray& client : index.Clients()) {
        if (seen.contains(client))
            continue;
        const AccountAt at = AccountAtPoint(index, client, point, std::nullopt);
        if (at.stands)
            balances.push_back({client, at.charges});
    }
    return balances;
}

std::optional<Money> TotalAt(const std::vector<LedgerLine>& lines, std::size_t point)
{
    // point counts the lines before it, so point 3 takes lines[2]'s total.
    if (point == 0 || point > lines.size() || lines[point - 1].damaged)
        return std::nullopt;
    return lines[point - 1].Total();
}

int AgeBand(qint64 days)
{
    // 30 days falls in band 0, 31 in band 1, 91 in band 3; a negative count falls in band 0.
    if (days <= 30)
        return 0;
    if (days <= 60)
        return 1;
    return days <= 90 ? 2 : 3;
}

std::optional<Money> DatedChange(const LedgerLine& line)
{
    if (line.Action() != HistoryAction::Post && line.Action() != HistoryAction::Recalculate
        && line.Action() != HistoryAction::Repair)
        return std::nullopt; // cleared, begun or brought back here
    // Without the charges before the line, its change cannot be dated.
    return ChargesBefore(line) ? ChangeOf(line) : std::nullopt;
}

AgedCharges AgeCharges(const LedgerIndex& index, const QByteArray& client, std::size_t point,
                       std::optional<Money> charges, qint64 atDay)
{
    AgedCharges aged;
    aged.charges = charges;
    if (!charges)
        return aged;
    const std::vector<LedgerLine>& lines = index.Lines();
    const std::vector<quint32>& own = index.LinesOf(client);
    Money dated;
    Money running = *charges; // the charges just after the line looked at
    std::size_t later = point;
    // lower_bound finds the client's first line at or after point; stepping back from it visits
    // its earlier lines, newest first.
    for (auto at = std::lower_bound(own.begin(), own.end(), point); at != own.begin();) {
        const std::size_t position = *--at;
        const LedgerLine& line = lines[position];
        // A damaged line between this one and the one after it, or charges after it that differ
        // from the running charges, mean the rest cannot be traced back.
        if (index.DamagedBetween(position + 1, later) || ChargesAfter(line) != running)
            break;
        const std::optional<Money> change = DatedChange(line);
        const std::optional<Money> sum = change ? AddMoney(dated, *change) : std::nullopt;
        // A sum leaving Money's range stops the walk, leaving what remains undated.
        if (!sum)
            break;
        const int band = AgeBand(atDay - line.AgeDay());
        const std::optional<Money> inBand = AddMoney(aged.byAge[static_cast<std::size_t>(band)], *change);
        if (!inBand)
            break;
        aged.byAge[static_cast<std::size_t>(band)] = *inBand;
        dated = *sum;
        running = *ChargesBefore(line);
        later = position;
    }
    // Charges 100 with 70 dated give 30 undated.
    aged.undated = SubtractMoney(*charges, dated).value_or(Money{});
    return aged;
}
