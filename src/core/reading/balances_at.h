#pragma once
// Every account at a moment, from the dated history (core/reading/ledger.h)
// and the account files: its charges to date, and those charges split by
// the age of the lines that brought them in. Nothing is guessed: what the
// history cannot vouch for is left empty, or undated.

#include "core/reading/ledger.h"

#include <QByteArray>
#include <array>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

// One client's account as the files hold it now.
struct AccountNow {
    QByteArray client; // as the program shows it, in UTF-8
    Money charges;
};

struct BalanceAt {
    QByteArray client;
    std::optional<Money> charges; // nullopt: the history cannot vouch for them
};

// The accounts that stand at `point` (a position between the lines): the
// accounts of `now` first, in their order, then those the history names
// that stood then and are gone now, in the order it first names them.
std::vector<BalanceAt> BalancesAt(const LedgerIndex& index, const std::vector<AccountNow>& now,
                                  std::size_t point);

// The total outstanding at `point` as the line before it tells it; nullopt
// before the first line or after a damaged one.
std::optional<Money> TotalAt(const std::vector<LedgerLine>& lines, std::size_t point);

// The age bands: 0-30, 31-60, 61-90 and over 90 days.
inline constexpr int kAgeBands = 4;
// The band of charges `days` old (a day later than the moment counts as 0).
int AgeBand(qint64 days);

// The change a line brought that aging dates by the line: a posting,
// recalculation or repair whose change and charges before are known;
// nullopt for any other line, which ends the charges aging can date.
std::optional<Money> DatedChange(const LedgerLine& line);

struct AgedCharges {
    std::optional<Money> charges; // nullopt: the history cannot vouch for them
    std::array<Money, kAgeBands> byAge{};
    // What the history cannot date: charges older than it, brought back by
    // a restore (dated under the account they came from) or from before a
    // damaged line. The bands and this sum to the charges.
    Money undated;
};

// `charges` (as BalancesAt gives them at `point`) split by the date of each
// change since the account was last cleared (Reset, Delete) or begun (Add,
// restore), aged at `atDay` (a Julian day): an imported charge by the date
// the work was done, every other change by the date of its line.
AgedCharges AgeCharges(const LedgerIndex& index, const QByteArray& client, std::size_t point,
                       std::optional<Money> charges, qint64 atDay);
