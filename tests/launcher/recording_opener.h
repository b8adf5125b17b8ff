#pragma once
// A stand-in for the desktop's opener: an `xdg-open` first on PATH that opens
// nothing and records the arguments of each call in a file of its own.

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class RecordingOpener {
public:
    // Puts the recorder first on this process's PATH (children inherit it).
    RecordingOpener();
    // Gives PATH back.
    ~RecordingOpener();
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    // The arguments of every finished call so far, one list per call.
    QList<QStringList> Calls() const;

    // Waits up to `timeoutMs` for a first call; false when none came.
    bool WaitForCall(int timeoutMs = 10000) const;

    // Lets a call that should not come have time to come; true when none did.
    bool NoCallWithin(int ms = 500) const;

private:
    QTemporaryDir dir_;
    QByteArray previousPath_;
};
