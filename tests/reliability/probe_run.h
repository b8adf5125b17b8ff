#pragma once
// Runs reliability_probe (action_probe.cpp) and reads what it printed.

#include <QMap>
#include <QString>
#include <QStringList>

struct ProbeRun {
    bool finished = false; // false: it hung and was stopped
    bool killed = false;
    int exitCode = 0;
    long calls = -1;
    QString faultedCall;          // the data-file call the fault stopped, if one did
    QStringList messages;         // every message box, the lock message, a failed recovery
    QMap<QString, QString> shown; // totals and selection in memory, captions
};

// `fault` as FENDREL_TEST_FAULT takes it; empty for none. `action` "recover"
// runs what start-up does before the window opens. A probe still running
// after `timeoutMs` is stopped.
ProbeRun RunProbe(const QString& home, const QString& action, const QString& fault = QString(),
                  int timeoutMs = 60000);
