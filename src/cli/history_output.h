#pragma once
// The history command's table: the lines a query asks for, written straight
// from the files' bytes.

#include "cli/table_output.h"
#include "core/reading/committed_view.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

// What `history` shows: the lines of one client alone (as the program shows
// its name) when `client` is not empty, of the dates (each line's own local
// date) from `since` through `until`.
struct HistoryQuery {
    QString client;
    std::optional<QDate> since;
    std::optional<QDate> until;
};

// Every month's lines that `query` asks for, in time order (lines of the
// same moment as they were written), as the table of them prints in
// `format`: written straight from the file's bytes, and a sound line that
// already is its CSV row is copied whole. A client that has no account and
// that no line names is refused with CommandError, as ChargesTable refuses
// it. `damaged` counts the lines left out because they could not be read. A link or anything but a folder in
// the history folder's place, or a link or anything but a file in a month
// file's, is refused with DataFileError naming it.
QByteArray HistoryOutput(const CommittedView& view, const HistoryQuery& query, OutputFormat format,
                         int* damaged);
