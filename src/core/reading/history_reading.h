#pragma once
// Reading the dated history (core/actions/history.h) back: the bytes of one month's
// file into its records, read in place, and the lines that are not records
// the program wrote (cut by hand, a field that does not read), so that a
// reader can show what is sound and name what is not. Nothing here touches a
// file.

#include "core/values/history_line.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <functional>
#include <optional>

// One sound record as it stands in the file. Every view points into the
// bytes given to ScanHistory, except a quoted field that held a doubled
// quote: its text (without the quotes, each doubled quote single) is in a
// buffer of the scan. So the views last as long as those bytes, but an
// entry is only whole while its callback runs.
struct HistoryEntry {
    QByteArrayView line; // the record with its CR LF, exactly as the file holds it
    // The fields as text, quotes taken off: the moment as written
    // ("2026-12-17T10:45:12+01:00"), the action's name, the client, the staff member or
    // department, and the numbers each in the form the file gives it (one
    // that reads is not always in the form the program writes: "007",
    // "-0.00"). An empty number does not apply.
    QByteArrayView time, actionName, client, staff, minutes, amount, charges, total;
    // An imported charge's time worked, in the moment's form; empty and
    // `hasWorked` false on the lines of eight fields.
    QByteArrayView worked;
    bool hasWorked = false;
    // The numbers' values, read as the line was judged.
    std::optional<std::int64_t> minutesValue;
    std::optional<Money> amountValue, chargesValue;
    Money totalValue;
    HistoryAction action = HistoryAction::Post;
    unsigned quoted = 0; // bit i: field i (0: time ... 7: total) stood in quotes
    bool ascii = true;   // every byte of the line is ASCII
    qint64 julianDay = 0;  // its own local date
    qint64 utcSeconds = 0; // the moment, in seconds since 1970 UTC
    qint64 workedJulianDay = 0; // the local date of `worked`; 0 without it
    int lineNumber = 0;    // where the record begins in its file, from 1

    QDate Date() const { return QDate::fromJulianDay(julianDay); }
};

// Calls `sound` for each record of a month's file and `damaged` with the line
// number of each line that is none, in the order the file holds them. A
// record must end in CR LF and hold the eight fields of the header in their
// forms, or those and a ninth, the time worked, in the moment's form: the
// time with its offset, a known action, whole minutes, amounts
// with two places that Money holds (empty where the program leaves them
// empty). The header
// line is no record. A quoted field may span lines; its record is numbered by
// the line it begins on. A damaged line costs no more than itself: reading
// goes on at the next line break, so a quote opened on a cut line takes no
// sound record with it.
void ScanHistory(const QByteArray& bytes, const std::function<void(const HistoryEntry&)>& sound,
                 const std::function<void(int line)>& damaged);

// The action a name of the file stands for ("post", "add-client", ...).
std::optional<HistoryAction> HistoryActionNamed(QByteArrayView name);

// "12.50", "-0.75" as Money; nullopt for anything else, an amount beyond
// Money's range included.
std::optional<Money> ParseHistoryAmount(QByteArrayView text);
// "60", "-15" as whole minutes; nullopt for anything else.
std::optional<std::int64_t> ParseHistoryMinutes(QByteArrayView text);

// Whether a number that reads (ParseHistoryAmount, ParseHistoryMinutes)
// stands as the program writes its value (FormatMoney, plain digits), so
// that the text itself may be shown for it.
bool IsWrittenAmount(QByteArrayView text);
bool IsWrittenMinutes(QByteArrayView text);
