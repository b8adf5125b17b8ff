#include "core/reading/statement.h"

namespace {

StatementRow::Kind KindOf(HistoryAction action)
{
    switch (action) {
    case HistoryAction::AddClient: return StatementRow::Kind::Opened;
    case HistoryAction::Recalculate: return StatementRow::Kind::Recalculated;
    case HistoryAction::ResetClient: return StatementRow::Kind::Cleared;
    case HistoryAction::DeleteClient: return StatementRow::Kind::Deleted;
    case HistoryAction::RestoreClient: return StatementRow::Kind::Restored;
    case HistoryAction::Repair: return StatementRow::Kind::Mended;
    default: return StatementRow::Kind::Posted;
    }
}

QString PlaceOf(const Ledger& ledger, const LedgerPlace& place)
{
    const QString& file = ledger.files[static_cast<std::size_t>(place.file)];
    return place.lineNumber > 0 ? QStringLiteral("line %1 of %2").arg(place.lineNumber).arg(file)
                                : file;
}

// Walks the lines once, forward, keeping the charges to date where they are
// known; where they are not (after a break) the rows and balances waiting
// for them are filled from the next line that tells what stood before it.
class StatementWalk {
public:
    StatementWalk(std::size_t start, std::size_t end) : start_(start), end_(end) {}

    Statement Finish() { return std::move(statement_); }

    // The balance at the current position is known from here on.
    void Known(Money charges)
    {
        if (!balance_)
            for (const int target : waiting_)
                *Target(target) = charges;
        waiting_.clear();
        balance_ = charges;
    }
    void Unknown() { balance_.reset(); }

    // Something the history cannot vouch for, at the current position.
    void Break(bool inPeriod, const QString& reason)
    {
        balance_.reset();
        waiting_.clear();
        if (!inPeriod)
            return;
        StatementRow row;
        row.kind = StatementRow::Kind::Unvouched;
        row.reason = reason;
        statement_.rows.push_back(std::move(row));
        waiting_.push_back(static_cast<int>(statement_.rows.size() - 1));
    }

    // Marks the period's start or end at the current position.
    void Opening() { Mark(kOpening); }
    void Closing() { Mark(kClosing); }

    const std::optional<Money>& Balance() const { return balance_; }
    bool InPeriod(std::size_t position) const { return position >= start_ && position < end_; }
    std::vector<StatementRow>& Rows() { return statement_.rows; }

private:
    static constexpr int kOpening = -1;
    static constexpr int kClosing = -2;

    std::optional<Money>* Target(int target)
    {
        if (target == kOpening)
            return &statement_.opening;
        if (target == kClosing)
            return &statement_.closing;
        return &statement_.rows[static_cast<std::size_t>(target)].balance;
    }

    void Mark(int target)
    {
        if (balance_)
            *Target(target) = *balance_;
        else
            waiting_.push_back(target);
    }

    std::size_t start_, end_;
    Statement statement_;
    std::optional<Money> balance_;
    std::vector<int> waiting_;
};

} // namespace

bool Statement::Whole() const
{
    if (!opening || !closing)
        return false;
    for (const StatementRow& row : rows)
        if (row.kind == StatementRow::Kind::Unvouched)
            return false;
    return true;
}

Statement BuildStatement(const Ledger& ledger, const QByteArray& client,
                         std::optional<qint64> sinceDay, std::optional<qint64> untilDay,
                         std::optional<Money> now)
{
    const std::vector<LedgerLine>& lines = ledger.lines;
    const std::size_t count = ledger.days.size();
    const std::size_t start = PeriodStart(ledger.days, sinceDay);
    const std::size_t end = PeriodEnd(ledger.days, untilDay, start);
    const quint32 number = KnownClientNumber(client);
    StatementWalk walk(start, end);
    // The period's ends, each marked before the first line at or after it
    // (the lines between are other clients' and change nothing here).
    bool opened = false, closed = false;
    const auto reach = [&](std::size_t position) {
        if (!opened && start <= position) {
            opened = true;
            walk.Opening();
            // A period that starts before the history does is not vouched
            // for up to its first line.
            if (sinceDay && start == 0)
                walk.Break(true, QStringLiteral("the history does not reach back to the period's "
                                                "start"));
        }
        if (!closed && end <= position && end < count) {
            closed = true;
            walk.Closing();
        }
    };
    std::size_t detail = 0; // the next of the client's lines' details
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::size_t position = ledger.positions[k];
        reach(position);
        const LedgerLine& line = lines[k];
        const LedgerPlace& place = ledger.places[k];
        if (line.damaged) {
            walk.Break(walk.InPeriod(position),
                       place.lineNumber > 0
                           ? QStringLiteral("%1 cannot be read").arg(PlaceOf(ledger, place))
                           : QStringLiteral("%1 could not be read").arg(PlaceOf(ledger, place)));
            continue;
        }
        if (number == kNoClient || line.client != number)
            continue;
        const LedgerDetail* const details =
            detail < ledger.details.size() ? &ledger.details[detail] : nullptr;
        ++detail;
        const std::optional<Money> before = ChargesBefore(line);
        if (!before)
            walk.Break(walk.InPeriod(position),
                       QStringLiteral("%1 does not say what it changed").arg(PlaceOf(ledger, place)));
        else if (walk.Balance() && *walk.Balance() != *before)
            walk.Break(walk.InPeriod(position),
                       QStringLiteral("%1 starts from %2, not the %3 the history last told of")
                           .arg(PlaceOf(ledger, place), FormatMoney(*before), FormatMoney(*walk.Balance())));
        if (before)
            walk.Known(*before);
        if (walk.InPeriod(position)) {
            StatementRow row;
            row.kind = KindOf(line.Action());
            if (details) {
                row.time = details->time;
                row.worked = details->worked;
                row.staff = details->staff;
                row.minutes = details->minutes;
            }
            row.change = before ? ChangeOf(line) : std::nullopt;
            row.balance = ChargesAfter(line);
            walk.Rows().push_back(std::move(row));
        }
        if (const std::optional<Money> after = ChargesAfter(line))
            walk.Known(*after);
        else
            walk.Unknown();
    }
    reach(count);
    // What the account file holds now is the balance after the last line.
    const Money file = now.value_or(Money{});
    if (walk.Balance() && *walk.Balance() != file)
        walk.Break(end == count,
                   QStringLiteral("the account file holds %1, not the %2 the history last told of")
                       .arg(FormatMoney(file), FormatMoney(*walk.Balance())));
    walk.Known(file);
    if (!closed)
        walk.Closing();
    return walk.Finish();
}
