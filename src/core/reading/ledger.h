#pragma once
// The dated history as the account reports (statement, balances, aging) read
// it: every line in the order it was written, a damaged one kept as a mark of
// its place, and the rules that say what a line did to its client's charges
// to date and where the history can vouch for an account. Each line states
// the charges after it and what it changed, so the charges just before it
// follow from the line alone; between two lines of a client the history
// vouches that nothing changed only when no damaged line stands between them
// and the first one's charges after are the second one's before. Nothing here
// touches a file.

#include "core/reading/client_numbers.h"
#include "core/reading/history_files.h"
#include "core/values/history_line.h"
#include "core/values/money.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// One line, kept small: a year of the history is tens of thousands of them,
// and each page of memory they fill costs more than reading a line.
struct LedgerLine {
    // The date its charge is aged by: when the work was done where the line
    // says so, else when it was posted.
    qint64 AgeDay() const { return workedDay != 0 ? workedDay : julianDay; }

    HistoryAction Action() const { return static_cast<HistoryAction>(action); }

    Money amount, charges, total; // each as it reads, where `known` says so
    qint32 julianDay = 0; // sound: its own local date
    qint32 workedDay = 0; // an imported charge's date of work; 0 on other lines
    quint32 client = kNoClient; // ClientName's number; kNoClient when not kept
    quint8 action = 0;    // its HistoryAction, in a byte
    quint8 known = 0;     // kAmount | kCharges | kTotal
    bool damaged = false; // a line that is no record, or a month that could not be read

    static constexpr quint8 kAmount = 1, kCharges = 2, kTotal = 4;
    std::optional<Money> Amount() const { return Field(kAmount, amount); }
    std::optional<Money> Charges() const { return Field(kCharges, charges); }
    std::optional<Money> Total() const { return Field(kTotal, total); }

private:
    std::optional<Money> Field(quint8 bit, Money value) const
    {
        return known & bit ? std::optional(value) : std::nullopt;
    }
};

// What a statement shows of a line besides its amounts.
struct LedgerDetail {
    QByteArray time; // as written
    QByteArray worked; // an imported charge's time worked, as written; else empty
    QString staff;
    std::optional<std::int64_t> minutes;
};

// Where a line stands in the files.
struct LedgerPlace {
    qint32 lineNumber = 0; // in its file, from 1; 0 for a month that could not be read
    qint32 file = 0;       // its month's file: Ledger::files
};

// The date of a damaged line among Ledger::days.
inline constexpr qint32 kDamagedDay = INT32_MIN;

struct Ledger {
    // Every line; in a ledger of one client, that client's lines and the
    // damaged ones alone.
    std::vector<LedgerLine> lines;
    std::vector<QString> files; // within the data folder, oldest month first
    // The client's lines' details, one for each in order (a ledger of one
    // client only).
    std::vector<LedgerDetail> details;
    // A ledger of one client: every line's own date (kDamagedDay for a
    // damaged one), and where among them each of `lines` stands, and where
    // in the files.
    std::vector<qint32> days;
    std::vector<quint32> positions;
    std::vector<LedgerPlace> places;
};

// Every line of every month, oldest month first, in file order. With
// `onlyClient` set, only that client's lines and the damaged ones are kept,
// with their details, and every line's date beside them; without it every
// line keeps its client, amounts and total and none its details.
Ledger ReadLedger(const ViewedHistory& history, const QString* onlyClient);

struct HistoryEntry; // core/reading/history_reading.h

// The number of the client a sound line names (ClientNumber of its name as
// the program shows it); kNoClient for none.
quint32 ClientNumberOf(const HistoryEntry& entry);
// A sound line as the ledger keeps it, of `client` (ClientNumberOf, or
// kNoClient where its amounts are not wanted); its total only `withTotal`.
void FillLedgerLine(const HistoryEntry& entry, quint32 client, bool withTotal, LedgerLine* line);

// ReadLedger fed one month at a time, oldest first (ForEachHistoryMonth), so
// that no more than one month's bytes need be held.
class LedgerReader {
public:
    explicit LedgerReader(const QString* onlyClient);
    void Add(const ViewedHistoryMonth& month);
    Ledger Finish();

private:
    Ledger ledger_;
    bool only_;
    QByteArray wanted_;
    quint32 wantedNumber_ = kNoClient;
};

// The change a sound client line made to its client's charges to date (a
// Reset or Delete: minus what it cleared; an Add: none), the charges after it
// (0 once a Delete has removed the account) and before it; nullopt where the
// line cannot say (a repair from a header that held no whole amount).
std::optional<Money> ChangeOf(const LedgerLine& line);
std::optional<Money> ChargesAfter(const LedgerLine& line);
std::optional<Money> ChargesBefore(const LedgerLine& line);
// Whether an account begins at a line of this action (no account stood before it).
bool StartsAccount(HistoryAction action);

// Where a period starts and ends among `lines`, as positions between them
// (0: before the first line). A damaged line lies wherever its sound
// neighbours allow, so it falls within the period when it may.
// The first line not dated before `sinceDay` (nullopt: 0).
std::size_t PeriodStart(const std::vector<LedgerLine>& lines, std::optional<qint64> sinceDay);
// One past the last line not dated after `untilDay` (nullopt: the end), never
// before `start`.
std::size_t PeriodEnd(const std::vector<LedgerLine>& lines, std::optional<qint64> untilDay,
                      std::size_t start);
// The same among the dates of Ledger::days.
std::size_t PeriodStart(const std::vector<qint32>& days, std::optional<qint64> sinceDay);
std::size_t PeriodEnd(const std::vector<qint32>& days, std::optional<qint64> untilDay,
                      std::size_t start);

// The lines grouped by client, for reports over every account at once.
class LedgerIndex {
public:
    explicit LedgerIndex(const std::vector<LedgerLine>& lines);

    const std::vector<LedgerLine>& Lines() const { return lines_; }
    // Each client named by a line, in the order first named.
    const std::vector<QByteArray>& Clients() const { return clients_; }
    // Positions of the client's lines, in order.
    const std::vector<quint32>& LinesOf(const QByteArray& client) const;
    // Whether a damaged line stands at a position from `from` up to (not
    // including) `to`.
    bool DamagedBetween(std::size_t from, std::size_t to) const;

private:
    const std::vector<LedgerLine>& lines_;
    std::vector<std::vector<quint32>> byClient_; // by ClientNumber
    std::vector<QByteArray> clients_;
    std::vector<std::size_t> damaged_;
};

// An account at a position between the lines: whether it stands (taken to,
// so that it is shown as not known, where the history cannot say), and its
// charges to date when the history vouches for them. `now` is its charges
// to date as the file holds them (nullopt: no file), what stands after the
// last line.
struct AccountAt {
    bool stands = false;
    std::optional<Money> charges;
};
// What the client's nearest line on one side of a point (or, after the last
// line, its file) tells of the account there, and whether the history
// vouches for it: no damaged line between, and the point within the history.
struct AccountSide {
    bool vouched = false;
    AccountAt account;
};
// The account at the point from what each side tells.
AccountAt AccountFromSides(const AccountSide& before, const AccountSide& after);
AccountAt AccountAtPoint(const LedgerIndex& index, const QByteArray& client, std::size_t point,
                         std::optional<Money> now);
