#pragma once
// A client's statement over a period, from the dated history
// (core/reading/ledger.h): the charges to date at the period's start, each
// change the history tells of in it, and the charges to date at its end. Where
// the history cannot vouch for a stretch (it begins after the period's start,
// a line is damaged, two lines or the last line and the account file
// disagree, a line that cannot say what it changed) a row says so and
// nothing is guessed across it: a balance that only a guess could give is
// left empty. Where no such row stands, the opening balance plus the changes
// is the closing balance.

#include "core/reading/ledger.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

struct StatementRow {
    enum class Kind { Opened, Posted, Recalculated, Cleared, Deleted, Restored, Mended, Unvouched };
    Kind kind = Kind::Posted;
    QByteArray time; // as the history wrote it; empty when unvouched
    QByteArray worked; // an imported charge's time worked, as written; else empty
    QString staff;
    std::optional<std::int64_t> minutes;
    std::optional<Money> change;  // empty when unvouched
    std::optional<Money> balance; // charges to date after it, where vouched for
    QString reason;               // unvouched: why, naming the line
};

struct Statement {
    std::optional<Money> opening;
    std::vector<StatementRow> rows;
    std::optional<Money> closing;

    // Every part of the period vouched for.
    bool Whole() const;
};

// The statement of `client` (as the program shows it, in UTF-8) over the lines
// dated from `sinceDay` through `untilDay` (Julian days; nullopt: from the
// history's first line, through now). `ledger`: ReadLedger's for `client`,
// all of it, so that a damaged line is seen wherever it stands. `now`: the
// account file's charges to date (nullopt: there is no such file).
Statement BuildStatement(const Ledger& ledger, const QByteArray& client,
                         std::optional<qint64> sinceDay, std::optional<qint64> untilDay,
                         std::optional<Money> now);
