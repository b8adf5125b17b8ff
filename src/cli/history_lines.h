#pragma once
// What the commands that read the history share: every line of every month
// in the order written, and a client's name matched against a line's field.

#include "core/reading/history_files.h"
#include "core/reading/history_reading.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

// Every line of the history: `sound` for each record and `damaged` for each
// line that is none, in the order they were written. A month's file that
// cannot be read stands for a damaged line of its own (numbered 0).
void VisitHistory(const ViewedHistory& history,
                  const std::function<void(const HistoryEntry&)>& sound,
                  const std::function<void(int line)>& damaged);

// Whether a name field of the history, read as UTF-8, is `name`.
class NameMatch {
public:
    explicit NameMatch(const QString& name);

    // `ascii`: the field is known to be ASCII.
    bool operator()(QByteArrayView field, bool ascii) const;

private:
    QString name_;
    QByteArray latin_;
    bool ascii_ = true;
};
