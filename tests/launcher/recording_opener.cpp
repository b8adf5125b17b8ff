/*
 * Puts an executable `xdg-open` shell script in a temporary directory and prefixes that directory
 * to PATH, so a child process that looks up `xdg-open` runs the script instead. Each run writes
 * its arguments, NUL-terminated, to its own `opened.<pid>` file. Calls reads those files back.
 * WaitForCall polls it until one appears, and NoCallWithin waits a fixed time before checking
 * once. The destructor restores PATH, and the directory goes away with dir_.
 */
#include "recording_opener.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

namespace {

// Each call writes a temporary file and renames it, so a record is never seen half-written.
const char kScript[] =
    "#!/bin/sh\n"
    "out=\"$(dirname \"$0\")/opened.$$\"\n"
    "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out.part\" && mv \"$out.part\" \"$out\"\n";

} // namespace

RecordingOpener::RecordingOpener()
{
    const QString script = dir_.filePath(QStringLiteral("xdg-open"));
    QFile file(script);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(kScript);
        file.close();
    }
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // Open to every user, so that a launcher run as another user can still record.
    ::chmod(QFile::encodeName(dir_.path()).constData(), 0777);
    // Saved before PATH changes, so the destructor restores exactly this value.
    previousPath_ = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir_.path()) + ':' + previousPath_);
}

RecordingOpener::~RecordingOpener()
{
    qputenv("PATH", previousPath_);
}

QList<QStringList> RecordingOpener::Calls() const
{
    QList<QStringList> calls;
    // QDir::Name sorts by the pid in the name as text, so the list follows pids, not the order the
    // calls were made.
    const QStringList names = QDir(dir_.path()).entryList({QStringLiteral("opened.*")}, QDir::Files,
                                                          QDir::Name);
    for (const QString& name : names) {
        // The `opened.*` filter also matches files still being written under `.part`.
        if (name.endsWith(QLatin1String(".part")))
            continue;
        QFile file(dir_.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QStringList arguments;
        QByteArray bytes = file.readAll();
        // For the bytes "a\0b\0", this yields "a" and then "b", and the loop stops on an empty
        // rest. A trailing piece with no NUL becomes the last argument. An empty file, from a call
        // without arguments, gives an empty list.
        while (!bytes.isEmpty()) {
            const qsizetype end = bytes.indexOf('\0');
            if (end < 0) {
                arguments << QString::fromUtf8(bytes);
                break;
            }
            arguments << QString::fromUtf8(bytes.left(end));
            bytes.remove(0, end + 1);
        }
        calls << arguments;
    }
    return calls;
}

bool RecordingOpener::WaitForCall(int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    // Calls rereads the directory on each pass, and qWait keeps the event loop turning while the
    // launcher works.
    while (Calls().isEmpty()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

bool RecordingOpener::NoCallWithin(int ms) const
{
    QTest::qWait(ms);
    return Calls().isEmpty();
}
