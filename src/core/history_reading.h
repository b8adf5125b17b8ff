#pragma once
// Reading the dated history (core/history.h) back: the bytes of one month's
// file into its records, and the lines that are not records the program
// wrote (cut by hand, a field that does not read), so that a reader can
// show what is sound and name what is not. Nothing here touches a file.

#include "core/history.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

struct HistoryRow {
    QString time;          // as written: "2026-12-17T10:45:12+01:00"
    QDate date;            // its own local date
    qint64 utcSeconds = 0; // the moment, in seconds since 1970 UTC
    HistoryLine line;
    int lineNumber = 0; // where the record begins in its file, from 1
};

struct HistoryFileContent {
    std::vector<HistoryRow> rows; // in file order
    std::vector<int> damagedLines; // line numbers, ascending
};

// A record must end in CR LF and hold the eight fields of the header in
// their forms: the time with its offset, a known action, whole minutes,
// amounts with two places (empty where the program leaves them empty). The
// header line is no record. A quoted field may span lines; its record is
// numbered by the line it begins on.
HistoryFileContent ParseHistory(const QByteArray& bytes);

// The action a name of the file stands for ("post", "add-client", ...).
std::optional<HistoryAction> HistoryActionNamed(const QByteArray& name);

// "12.50", "-0.75" as Money; nullopt for anything else.
std::optional<Money> ParseHistoryAmount(const QByteArray& text);
