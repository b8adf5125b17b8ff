#pragma once
// What one command of fendrel-cli ends with.

#include <QByteArray>
#include <QString>

struct CommandOutcome {
    QByteArray output;
    QString error; // without the program's name
    int exitCode = 0;
};
