// How long the program takes to start, as whole processes, beside the floors
// measured in the same run:
//  (a) a second copy, with one copy running, from exec to its end (it hands
//      over to the running copy without reaching the display), beside a
//      program that only constructs QCoreApplication and ends
//      (bare_application);
//  (b) a first start, from exec until the main window is mapped, beside a
//      program that shows one empty window of the same size, 632 x 332
//      (bare_window); with each one's peak memory and shared libraries; and
//      beside the same window holding one label and one text box
//      (bare_window text), which pays the font system's first use as any
//      window that shows text does.
// The kinds take turns (A B, then B A; A B C, B C A, C A B), many rounds;
// figures are medians, the ratio the median of the rounds' ratios.
//
//   ./build/bench/start_bench [pairs]       (default 20)
//
// Each process gets a new XDG_DATA_HOME for the benchmark and (except the
// second copies, which must find the first) a new XDG_RUNTIME_DIR. The
// benchmark starts its own X server (Xvfb) and learns that a window is shown
// from that server: the MapNotify of a top-level window, through its own X
// connection; the programs carry no hook for it. Without Xvfb, (a) runs on the
// offscreen platform, the running copy taken as started once its window titles
// file appears in the runtime folder, and (b) is not measured.

#include "bench_process.h"
#include "bench_support.h"

#include <QDir>
#include <QTemporaryDir>

#ifdef FENDREL_BENCH_XCB
#include <xcb/xcb.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The shared libraries a process has loaded.
int SharedLibraries(pid_t pid)
{
    std::set<std::string> names;
    const QByteArray maps = PlainRead(QStringLiteral("/proc/%1/maps").arg(pid));
    for (const QByteArray& line : maps.split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0 && line.indexOf(".so", slash) >= 0)
            names.insert(line.mid(slash).toStdString());
    }
    return int(names.size());
}

std::string NewFolder(const QString& parent, const char* stem)
{
    static int count = 0;
    const QString path = parent + QStringLiteral("/%1-%2").arg(QLatin1String(stem)).arg(++count);
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), 0700);
    return QFile::encodeName(path).toStdString();
}

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& ours)
{
    std::vector<std::string> env;
    for (char** at = environ; *at; ++at) {
        const std::string var(*at);
        if (var.rfind("DISPLAY=", 0) == 0 || var.rfind("WAYLAND_DISPLAY=", 0) == 0
            || var.rfind("QT_QPA_PLATFORM=", 0) == 0 || var.rfind("XDG_DATA_HOME=", 0) == 0
            || var.rfind("XDG_RUNTIME_DIR=", 0) == 0)
            continue;
        env.push_back(var);
    }
    env.insert(env.end(), ours.begin(), ours.end());
    return env;
}

#ifdef FENDREL_BENCH_XCB
// A private X server and this process's connection to it, watching the root
// window for windows being mapped.
class Display {
public:
    bool Start()
    {
        if (::access("/usr/bin/Xvfb", X_OK) != 0)
            return false;
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        server_ = Spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp",
                         "-screen", "0", "1280x1024x24"},
                        ChildEnvironment({}));
        ::close(fds[1]);
        std::string number;
        char ch;
        pollfd wait{fds[0], POLLIN, 0};
        while (::poll(&wait, 1, 10000) > 0 && ::read(fds[0], &ch, 1) == 1 && ch != '\n')
            number += ch;
        ::close(fds[0]);
        if (number.empty())
            return false;
        name_ = ":" + number;
        connection_ = xcb_connect(name_.c_str(), nullptr);
        if (xcb_connection_has_error(connection_))
            return false;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        return true;
    }

    ~Display()
    {
        if (connection_)
            xcb_disconnect(connection_);
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            ::waitpid(server_, nullptr, 0);
        }
    }

    const std::string& Name() const { return name_; }

    // Maps seen since the last call, without waiting.
    int Maps()
    {
        int maps = 0;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            maps += (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            std::free(event);
        }
        return maps;
    }

    // Waits for a top-level window to be mapped; false after `ms`.
    bool WaitForMap(int ms)
    {
        const auto start = Clock::now();
        while (MillisecondsSince(start) < ms) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const bool map = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                std::free(event);
                if (map)
                    return true;
            }
            pollfd wait{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&wait, 1, 50);
        }
        return false;
    }

private:
    pid_t server_ = 0;
    std::string name_;
    xcb_connection_t* connection_ = nullptr;
};
#endif

bool TitlesFileIn(const std::string& runtime)
{
    const QDir folder(QString::fromStdString(runtime) + QStringLiteral("/tarvo-windows"));
    return !folder.entryList({QStringLiteral("*.titles")}, QDir::Files).isEmpty();
}

void PrintPair(const char* what, const std::vector<double>& program, const std::vector<double>& floor,
               const char* unit)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < program.size(); ++i)
        ratios.push_back(program[i] / floor[i]);
    std::printf("  %-24s program %8.1f %s, floor %8.1f %s, ratio %.2fx (median of pairs)\n", what,
                Median(program), unit, Median(floor), unit, Median(ratios));
}

} // namespace

int main(int argc, char** argv)
{
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QTemporaryDir root;
    const QString base = root.path();
    const std::string dataHome = NewFolder(base, "data");

    std::vector<std::string> display;
    bool onX = false;
#ifdef FENDREL_BENCH_XCB
    Display x;
    onX = x.Start();
    if (onX)
        display = {"DISPLAY=" + x.Name(), "QT_QPA_PLATFORM=xcb"};
#endif
    if (!onX)
        display = {"QT_QPA_PLATFORM=offscreen"};
    const auto environment = [&](const std::string& runtime) {
        std::vector<std::string> ours = display;
        ours.push_back("XDG_DATA_HOME=" + dataHome);
        ours.push_back("XDG_RUNTIME_DIR=" + runtime);
        return ChildEnvironment(ours);
    };
    std::printf("%s; %d pairs, each kind in turn first\n",
                onX ? "on a private Xvfb display; a window counts as shown at its MapNotify"
                    : "offscreen (no Xvfb); start-up to a shown window is not measured",
                pairs);

#ifdef FENDREL_BENCH_XCB
    if (onX) {
        // (b) exec to the window mapped; a warm-up round first. Three kinds in
        // turn: the program, the empty window, the window with text.
        const std::vector<std::vector<std::string>> kinds{
            {FENDREL_PROGRAM}, {BARE_WINDOW}, {BARE_WINDOW, "text"}};
        const char* names[] = {"the program", "bare_window", "bare_window text"};
        std::vector<double> times[3], peaks[3], libraries[3];
        for (int pair = -1; pair < pairs; ++pair) {
            for (int turn = 0; turn < 3; ++turn) {
                const int which = (turn + (pair < 0 ? 0 : pair)) % 3; // 0 the program
                const std::string runtime = NewFolder(base, "run");
                (void)x.Maps();
                const auto start = Clock::now();
                const pid_t pid = Spawn(kinds[which], environment(runtime));
                const bool mapped = x.WaitForMap(20000);
                const double shown = MillisecondsSince(start);
                const int libs = SharedLibraries(pid);
                ::kill(pid, SIGKILL);
                const Ended ended = Reap(pid, start);
                if (!mapped) {
                    std::fprintf(stderr, "%s showed no window\n", names[which]);
                    return 1;
                }
                if (pair < 0)
                    continue;
                times[which].push_back(shown);
                peaks[which].push_back(ended.peakMegabytes);
                libraries[which].push_back(libs);
            }
        }
        std::printf("(b) start, exec to the main window mapped, vs bare_window (632 x 332):\n");
        PrintPair("time", times[0], times[1], "ms");
        PrintPair("peak memory", peaks[0], peaks[1], "MB");
        PrintPair("shared libraries", libraries[0], libraries[1], "  ");
        std::printf("(b') the same start vs bare_window text (one label, one text box):\n");
        PrintPair("time", times[0], times[2], "ms");
        PrintPair("peak memory", peaks[0], peaks[2], "MB");
        PrintPair("shared libraries", libraries[0], libraries[2], "  ");
    }
#endif

    // (a) a second copy with one running.
    const std::string runtime = NewFolder(base, "run");
    const auto firstStart = Clock::now();
    const pid_t first = Spawn({FENDREL_PROGRAM}, environment(runtime));
    bool running = false;
#ifdef FENDREL_BENCH_XCB
    if (onX)
        running = x.WaitForMap(20000);
#endif
    while (!onX && !running && MillisecondsSince(firstStart) < 20000) {
        running = TitlesFileIn(runtime);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Its event loop running, ready to answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (!running) {
        std::fprintf(stderr, "the first copy did not start\n");
        return 1;
    }
    std::vector<double> times[2];
    int windows = 0, failures = 0;
    for (int pair = -1; pair < pairs; ++pair) {
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (turn + (pair < 0 ? 0 : pair)) % 2;
            const auto start = Clock::now();
            const pid_t pid = Spawn({which == 0 ? FENDREL_PROGRAM : BARE_APPLICATION}, environment(runtime));
            const Ended ended = Reap(pid, start);
            failures += !WIFEXITED(ended.status) || WEXITSTATUS(ended.status) != 0;
            if (pair >= 0)
                times[which].push_back(ended.milliseconds);
        }
#ifdef FENDREL_BENCH_XCB
        if (onX)
            windows += x.Maps();
#endif
    }
    ::kill(first, SIGKILL);
    Reap(first, firstStart);
    std::printf("(a) second copy with one running, exec to its end, vs bare_application:\n");
    PrintPair("time", times[0], times[1], "ms");
    if (windows > 0 || failures > 0)
        std::printf("  note: %d windows mapped and %d unclean ends during the second copies\n",
                    windows, failures);
    return 0;
}
