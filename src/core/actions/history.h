#pragma once
// The history's part in a writing action: its line appended inside the
// action's own journaled change. The line's format: core/values/history_line.h.

#include "core/values/history_line.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

class JournaledChange;

// The history's part in one journaled change, before `change` begins: makes
// the history folder beneath the change's open data folder when it is missing
// (and flushes the data folder, so that it lasts), keeps the month's file in the journal (its old length, or that
// it does not exist) and gives the change the records of `lines` as its
// commit record (core/journal/journal.h), appended at the old end once every other
// change is on disk: after the header when the file is empty or new, on a
// line of their own when its last line was cut. No lines, nothing done. A
// link or anything but a folder in the folder's place, or anything but a
// file in the file's, is refused. Throws DataFileError.
void AppendHistory(JournaledChange& change, const QString& dataFolder, const QDateTime& moment,
                   const std::vector<HistoryLine>& lines);
// AppendHistory for records already written: HistoryRecord's lines, each
// stamped with HistoryTime(moment). No records, nothing done.
void AppendHistoryRecords(JournaledChange& change, const QString& dataFolder,
                          const QDateTime& moment, const QByteArray& records);
