// Waits for the process with the given id to show a top-level window, asking
// the process itself through the window registry, and prints the window's
// title. Exits with 0 once a window of that process reports itself visible,
// with 1 when none has within the given number of seconds or the process has
// ended (a child that has not been waited for counts as ended).
//
//     window_probe PROCESS-ID SECONDS

#include "platform/registry/window_registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cstdio>

namespace {

bool ProcessRunning(qint64 process)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) S ...": the state follows the last parenthesis.
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    return end >= 0 && line.size() > end + 2 && line[end + 2] != 'Z' && line[end + 2] != 'X';
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool processOk = false;
    bool secondsOk = false;
    const qint64 process = args.value(1).toLongLong(&processOk);
    const int seconds = args.value(2).toInt(&secondsOk);
    if (args.size() != 3 || !processOk || !secondsOk) {
        std::fprintf(stderr, "usage: window_probe PROCESS-ID SECONDS\n");
        return 2;
    }

    QElapsedTimer clock;
    clock.start();
    QStringList hidden;
    while (clock.elapsed() < seconds * 1000LL) {
        if (!ProcessRunning(process)) {
            std::fprintf(stderr, "window_probe: process %lld has ended\n", static_cast<long long>(process));
            return 1;
        }
        hidden.clear();
        for (const RegisteredWindow& window : ListRegisteredWindows()) {
            if (window.process != process)
                continue;
            const std::optional<WindowStatus> status = QueryWindowStatus(window);
            if (status && status->visible) {
                std::printf("%s\n", window.title.toUtf8().constData());
                return 0;
            }
            hidden.append(window.title);
        }
        QThread::msleep(100);
    }
    std::fprintf(stderr, "window_probe: process %lld showed no window in %d s (registered, not shown: %s)\n",
                 static_cast<long long>(process), seconds,
                 hidden.isEmpty() ? "none" : hidden.join(QStringLiteral(", ")).toUtf8().constData());
    return 1;
}
