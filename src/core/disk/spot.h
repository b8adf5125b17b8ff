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
};
