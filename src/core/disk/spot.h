#pragma once
// One kept file as the data-file layer reaches it: beneath an open folder of
// the data set (core/disk/open_data_set.h), never by a path that is followed
// again at every call.

#include <QByteArray>
#include <QString>

// Its folder, its name there and its path for messages.
struct Spot {
    int folder = -1;
    QByteArray name;
    QString path;
    // The file itself, when a journaled change holds it open since it kept it
    // (core/journal/journal.h), so that its writer neither opens nor looks at
    // it again, and does not close it; -1 otherwise. `length` is its length
    // when it was kept: an action writes such a file once.
    int open = -1;
    qint64 length = -1;
};
