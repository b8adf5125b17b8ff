/*
 * Starts the reliability probe as a child process, passing the home folder and action as
 * arguments, an offscreen platform and the fault through the environment. It waits up to the
 * timeout and reads the probe's key=value output lines into a ProbeRun.
 */
#include "probe_run.h"

#include <QProcess>
#include <QProcessEnvironment>

ProbeRun RunProbe(const QString& home, const QString& action, const QString& fault,
                  int timeoutMs)
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("FENDREL_TEST_FAULT", fault);
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(RELIABILITY_PROBE), {home, action});
    ProbeRun run;
    // On a timeout the probe is killed and reaped, and the run comes back with its defaults:
    // finished false, calls -1, no messages.
    if (!probe.waitForFinished(timeoutMs)) {
        probe.kill();
        probe.waitForFinished();
        return run;
    }
    run.finished = true;
    run.killed = probe.exitStatus() == QProcess::CrashExit;
    run.exitCode = probe.exitCode();
    // Lines without '=' are skipped. Message, lock and recovery lines all go to messages in the
    // order printed, and any other key goes to shown, where a repeated key keeps its last value.
    for (const QString& line : QString::fromUtf8(probe.readAllStandardOutput()).split('\n')) {
        const int equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QString key = line.left(equals);
        const QString value = line.mid(equals + 1);
        if (key == "message" || key == "lock" || key == "recovery")
            run.messages << value;
        else if (key == "calls")
            run.calls = value.toLong();
        else if (key == "faulted")
            run.faultedCall = value;
        else
            run.shown.insert(key, value);
    }
    return run;
}
