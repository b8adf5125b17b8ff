#pragma once
// The dated history's files (core/values/history_line.h) as a reader sees them through a
// CommittedView: what stands in the history folder's place and, within a folder
// there, each month's file with its content or what stands in its place. A
// link is never followed and only a regular file is read, so a pipe in
// either place blocks no reader.

#include "core/reading/committed_view.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

struct ViewedHistoryMonth {
    QString file; // within the data folder: kHistoryFolder + "2026-12.csv"
    DataEntry::Kind kind = DataEntry::Kind::File;
    QByteArray bytes; // a file's whole content
};

struct ViewedHistory {
    // What stands at the history folder's path (no history yet when Missing).
    DataEntry::Kind folder = DataEntry::Kind::Missing;
    // Each name a month's file may have (IsHistoryFileName) within the
    // folder, oldest month first; none unless the folder is one.
    std::vector<ViewedHistoryMonth> months;
};

// The history folder's path within the data folder, without the '/' its
// contents are named under.
QString HistoryFolderPath();

// Throws DataFileError when a folder or a file cannot be read.
ViewedHistory ViewHistory(const CommittedView& view);

// ViewHistory's months handed to `read` one at a time, in the same order,
// each read just before it is handed over and dropped after, so that a
// reader of every line holds one month's bytes at a time; returns what
// stands at the folder's path.
DataEntry::Kind ForEachHistoryMonth(const CommittedView& view,
                                    const std::function<void(ViewedHistoryMonth& month)>& read);
