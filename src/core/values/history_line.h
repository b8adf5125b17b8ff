#pragma once
// The dated history: every writing action appends what it did, when, to a
// CSV file of its month in the hidden folder kHistoryFolder of the data folder
// (never listed, never read by the windows). The line is written inside the
// action's own journaled change (core/journal/journal.h): the journal keeps the
// history file's old length (or that it did not exist), so that an undo, or
// the next start after a stop, cuts the history back with the data files,
// and the history never tells of a change the files do not hold.
//
// The file is UTF-8, one record a line, each line ended by CR LF (RFC 4180);
// a new file starts with kHistoryHeader. Fields: the moment (local time with
// its UTC offset, ISO 8601), the action, the client, the staff member or
// department, the minutes, the amount, the account's charges to date after
// the action and the total outstanding after it. A field that does not apply
// is empty. A charge imported from time recorded elsewhere carries a ninth
// field, `worked`: when the work was done, written as the moment is; every
// other line has eight fields, and the header names eight.

#include "core/values/data_set_names.h"
#include "core/values/money.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

inline const QByteArray kHistoryHeader =
    QByteArrayLiteral("time,action,client,staff,minutes,amount,charges,total\r\n");
// The longest line one account's record can take (names of up to 255 bytes,
// every character a doubled quote; the largest amounts; a line break put in
// front of it), for the bound the journal's replay sets on what an action
// appended.
inline constexpr qint64 kLongestHistoryLine = 1024;
// The most bytes of history one action appends: the room a start leaves in
// the journal it reads for the commit record, beyond what the data files
// hold (core/journal/journal_trust.h). An import that would write more is
// refused.
inline constexpr qint64 kLongestCommitRecord = qint64(1) << 20;

enum class HistoryAction {
    Post,
    AddClient,
    ResetClient,
    DeleteClient,
    AddRate,
    ChangeRate,
    DeleteRate,
    Recalculate,
    RestoreClient, // an archived account brought back (the command line's restore)
    Repair,        // a header or Tot.dat mended (the command line's check --repair)
};

// What one line says besides its moment. The amount: a posting's charge, the
// charges a Reset or Delete removed, the rate added or changed, the change of
// an account's charges by Recalculate, the charges brought back by a
// restore, the change a repair made to a header or to Tot.dat (empty when
// the old one could not be read). `charges` is empty where no account stands
// after the action (a Delete, the rate actions, a repair of Tot.dat).
struct HistoryLine {
    HistoryAction action = HistoryAction::Post;
    QString client; // as the program shows it (core/values/data_name.h)
    QString staff;
    std::optional<std::int64_t> minutes;
    std::optional<Money> amount;
    std::optional<Money> charges;
    Money total;
    // An imported charge's recorded time as HistoryTime writes it; empty on
    // every other line, which then keeps its eight fields.
    QByteArray worked = {};
};

// Recalculate's line for the account file `fileName` (as listed) that held
// `oldContent` and now sums to `newSum`; the total is the caller's to set.
HistoryLine RecalculationLine(const QString& fileName, const QByteArray& oldContent, Money newSum);

// The history file of the month of `moment` (its own date, as a local time):
// dataFolder + kHistoryFolder + "YYYY-MM.csv".
QString HistoryFileFor(const QString& dataFolder, const QDateTime& moment);
// Whether `name` (within the history folder) is one HistoryFileFor gives.
bool IsHistoryFileName(const QByteArray& name);

// "2026-12-17T10:45:12+01:00": the moment's own date and time, to the second,
// and its offset from UTC.
QString HistoryTime(const QDateTime& moment);
// The action's name in the file: "post", "add-client", ...
QByteArray HistoryActionName(HistoryAction action);
// One record with its line break, stamped `time` (HistoryTime's text, worked
// out once for all the lines of one action: each working out of a local
// time's offset asks the system's time zone again).
QByteArray HistoryRecord(const QByteArray& time, const HistoryLine& line);
// HistoryRecord's bytes appended to `out`.
void AppendHistoryRecord(QByteArray& out, QByteArrayView time, const HistoryLine& line);
