#pragma once
// The times worked of imported entries as the history writes them
// (HistoryTime's text of a local date and time). The system's time zone is
// asked about each hour of a day once, not about each entry.

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QTime>

class WorkedTimes {
public:
    // HistoryTime's text of the local time `time` on `date`, both valid;
    // empty where the clocks skip that time (they are put forward over it).
    QByteArray Of(QDate date, QTime time);

private:
    struct Hour {
        bool plain = false; // every minute of it is itself with one offset
        QByteArray text;    // HistoryTime's text of its first minute
    };

    QHash<qint64, Hour> hours_;
};
