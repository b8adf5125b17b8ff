// The window registry inside one process: its folder, finding windows by
// title, the requests it serves, and what it does with dead or hung peers.

#include "platform/registry/window_registry.h"

#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// XDG_RUNTIME_DIR set to a fresh folder for the life of the object.
class PrivateRuntime {
public:
    PrivateRuntime()
    {
        had_ = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        old_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    }
    ~PrivateRuntime()
    {
        if (had_)
            qputenv("XDG_RUNTIME_DIR", old_);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    QString Folder() const { return dir.path() + QStringLiteral("/tarvo-windows/"); }
    QTemporaryDir dir;

private:
    bool had_ = false;
    QByteArray old_;
};

int Mode(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return static_cast<int>(info.st_mode & 07777);
}

// A socket file that nobody listens on, as a killed process leaves it.
void LeaveDeadSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    qstrncpy(address.sun_path, name.constData(), sizeof address.sun_path);
    QVERIFY(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    ::close(fd);
}

void WriteTitles(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The id of a process that has ended.
qint64 DeadProcess()
{
    QProcess process;
    process.start(QStringLiteral("/bin/true"), {});
    process.waitForStarted();
    const qint64 id = process.processId();
    process.waitForFinished();
    return id;
}

// Sends raw bytes to a socket from another thread, while this thread serves
// the events that answer them; returns the first line of the answer, or ""
// when the connection ends without one.
QByteArray AskRaw(const QString& path, const QByteArray& bytes)
{
    QByteArray reply;
    std::atomic<bool> done = false;
    std::thread client([&] {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (socket.waitForConnected(1000)) {
            socket.write(bytes);
            socket.waitForBytesWritten(1000);
            QElapsedTimer clock;
            clock.start();
            while (!socket.canReadLine() && clock.elapsed() < 3000
                   && socket.state() == QLocalSocket::ConnectedState)
                socket.waitForReadyRead(100);
            reply = socket.readLine().trimmed();
        }
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    client.join();
    return reply;
}

} // namespace

class WindowRegistryTest : public QObject {
    Q_OBJECT
private slots:
    void folderIsPrivate_data()
    {
        QTest::addColumn<int>("presetMode"); // -1: not there yet
        QTest::newRow("made") << -1;
        QTest::newRow("looser mode tightened") << 0755;
        QTest::newRow("private already") << 0700;
    }
    void folderIsPrivate()
    {
        QFETCH(int, presetMode);
        PrivateRuntime runtime;
        if (presetMode >= 0) {
            QVERIFY(QDir(runtime.dir.path()).mkdir(QStringLiteral("tarvo-windows")));
            QVERIFY(::chmod(QFile::encodeName(runtime.Folder()).constData(),
                            static_cast<mode_t>(presetMode)) == 0);
        }
        QCOMPARE(WindowRegistryFolder(), runtime.Folder());
        QCOMPARE(Mode(runtime.Folder()), 0700);
    }

    void linkInPlaceOfTheFolderIsRefused()
    {
        PrivateRuntime runtime;
        QTemporaryDir elsewhere;
        QVERIFY(QFile::link(elsewhere.path(), runtime.dir.path() + QStringLiteral("/tarvo-windows")));
        QCOMPARE(WindowRegistryFolder(), QString());
        // Without a folder the program still finds its own windows.
        QObject window;
        RegisterWindow(&window, QStringLiteral("Alone"), {});
        QVERIFY(FindWindowByTitle({QStringLiteral("alone")}));
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }

    // Anyone may make the registry's folder first where it is shared (/tmp):
    // one that is not this user's own folder is not used, and is named so that
    // a start can say why it found no running copy.
    void unusableFolderIsNamed_data()
    {
        QTest::addColumn<QString>("stand"); // what stands in the folder's place
        QTest::newRow("this user's folder") << "own";
        QTest::newRow("another user's folder") << "other";
        QTest::newRow("a link to a folder") << "link";
        QTest::newRow("a file") << "file";
    }
    void unusableFolderIsNamed()
    {
        QFETCH(QString, stand);
        PrivateRuntime runtime;
        const QString place = runtime.dir.path() + QStringLiteral("/tarvo-windows");
        QTemporaryDir elsewhere;
        if (stand == QLatin1String("other")) {
            QVERIFY(QDir().mkdir(place));
            if (::chown(QFile::encodeName(place).constData(), 65534, 65534) != 0)
                QSKIP("another user's folder needs root to make");
        } else if (stand == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere.path(), place));
        } else if (stand == QLatin1String("file")) {
            WriteTitles(place, "");
        }
        const bool usable = stand == QLatin1String("own");
        QCOMPARE(WindowRegistryFolder(), usable ? place + QLatin1Char('/') : QString());
        QCOMPARE(UnusableWindowRegistryFolder(), usable ? QString() : place);
    }

    void withoutRuntimeFolderTheTmpFolderServes()
    {
        const bool had = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        const QByteArray old = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_RUNTIME_DIR");
        const QString folder = WindowRegistryFolder();
        if (had)
            qputenv("XDG_RUNTIME_DIR", old);
        QCOMPARE(folder, QStringLiteral("/tmp/tarvo-windows-%1/").arg(::geteuid()));
        QCOMPARE(Mode(folder), 0700);
    }

    void findByTitle_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("found"); // index of the window found, -1 for none
        QTest::newRow("exact") << QStringList{"Alpha  5:46"} << 0;
        QTest::newRow("letter case ignored") << QStringList{"aLPHA  5:46"} << 0;
        QTest::newRow("blanks count") << QStringList{"Alpha 5:46"} << -1;
        QTest::newRow("second title when the first fails") << QStringList{"x", "BETA"} << 1;
        // The first title wins over all windows, not the first window.
        QTest::newRow("first title first") << QStringList{"beta", "alpha  5:46"} << 1;
        QTest::newRow("none") << QStringList{"gamma"} << -1;
    }
    void findByTitle()
    {
        QFETCH(QStringList, titles);
        QFETCH(int, found);
        PrivateRuntime runtime;
        QObject alpha;
        QObject beta;
        RegisterWindow(&alpha, QStringLiteral("Alpha  5:46"), {});
        RegisterWindow(&beta, QStringLiteral("Beta"), {});
        const std::optional<RegisteredWindow> window = FindWindowByTitle(titles);
        QCOMPARE(window.has_value(), found >= 0);
        if (window) {
            QCOMPARE(window->title, found == 0 ? QStringLiteral("Alpha  5:46") : QStringLiteral("Beta"));
            QCOMPARE(window->process, QCoreApplication::applicationPid());
        }
    }

    void titleChangesAndDestroyedWindowsAreSeen()
    {
        PrivateRuntime runtime;
        auto window = std::make_unique<QObject>();
        RegisterWindow(window.get(), QStringLiteral("Old"), {});
        SetRegisteredTitle(window.get(), QStringLiteral("New"));
        QVERIFY(!FindWindowByTitle({QStringLiteral("Old")}));
        QVERIFY(FindWindowByTitle({QStringLiteral("New")}));
        window.reset();
        QVERIFY(!FindWindowByTitle({QStringLiteral("New")}));
    }

    void ownWindowsAreShownDirectly()
    {
        PrivateRuntime runtime;
        QObject window;
        QList<ShowCommand> shown;
        QStringList tokens;
        WindowHooks hooks;
        hooks.show = [&](ShowCommand command, const QString& token) {
            shown.append(command);
            tokens.append(token);
        };
        hooks.status = [] { return WindowStatus{true, false, true}; };
        RegisterWindow(&window, QStringLiteral("Mine"), hooks);
        const auto found = FindWindowByTitle({QStringLiteral("Mine")});
        QVERIFY(found);
        QVERIFY(ShowRegisteredWindow(*found, ShowCommand::Normal));
        QVERIFY(ShowRegisteredWindow(*found, ShowCommand::Normal, QStringLiteral("t-1")));
        QCOMPARE(shown, (QList<ShowCommand>{ShowCommand::Normal, ShowCommand::Normal}));
        QCOMPARE(tokens, (QStringList{QString(), QStringLiteral("t-1")}));
        const auto status = QueryWindowStatus(*found);
        QVERIFY(status && status->visible && !status->minimized && status->active);
    }

    // What another program gets from this one's socket.
    void servesRequests_data()
    {
        QTest::addColumn<QByteArray>("request"); // %1 stands for the window's id
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("shownAs"); // -1: the show hook is not called
        QTest::addColumn<QString>("token"); // what the show hook gets
        QTest::newRow("show normal") << QByteArray("SHOW %1 normal\n") << QByteArray("OK")
                                     << int(ShowCommand::Normal) << QString();
        QTest::newRow("show minimized") << QByteArray("SHOW %1 minimized\n") << QByteArray("OK")
                                        << int(ShowCommand::Minimized) << QString();
        QTest::newRow("show with a token")
            << QByteArray("SHOW %1 normal a%20b_7\n") << QByteArray("OK")
            << int(ShowCommand::Normal) << QStringLiteral("a b_7");
        QTest::newRow("state") << QByteArray("STATE %1\n") << QByteArray("STATE 1 1 0") << -1
                               << QString();
        QTest::newRow("unknown window") << QByteArray("SHOW 987654 normal\n") << QByteArray("NONE")
                                        << -1 << QString();
        QTest::newRow("unknown show") << QByteArray("SHOW %1 sideways\n") << QByteArray("ERROR")
                                      << -1 << QString();
        QTest::newRow("unknown request") << QByteArray("CLOSE %1\n") << QByteArray("ERROR") << -1
                                         << QString();
        QTest::newRow("no id") << QByteArray("STATE\n") << QByteArray("ERROR") << -1 << QString();
        // Longer than any request: the longest token and its request words.
        QTest::newRow("over-long request dropped")
            << (QByteArray("SHOW %1 normal ") + QByteArray(1000, 'x') + '\n') << QByteArray() << -1
            << QString();
    }
    void servesRequests()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        QFETCH(int, shownAs);
        QFETCH(QString, token);
        PrivateRuntime runtime;
        QObject window;
        int shown = -1;
        QString shownToken;
        WindowHooks hooks;
        hooks.show = [&](ShowCommand command, const QString& given) {
            shown = int(command);
            shownToken = given;
        };
        hooks.status = [] { return WindowStatus{true, true, false}; };
        RegisterWindow(&window, QStringLiteral("Served"), hooks);
        const auto found = FindWindowByTitle({QStringLiteral("Served")});
        QVERIFY(found);
        const QString socket = runtime.Folder() + QString::number(found->process);
        QCOMPARE(Mode(socket) & 077, 0);
        request.replace("%1", QByteArray::number(found->id));
        QCOMPARE(AskRaw(socket, request), reply);
        QCOMPARE(shown, shownAs);
        QCOMPARE(shownToken, token);
    }

    // Local processes that send requests and never read the answers cannot
    // hold the program up: it answers another client at once all the same.
    void clientsThatDoNotReadCostNothing()
    {
        PrivateRuntime runtime;
        QObject window;
        WindowHooks hooks;
        hooks.status = [] { return WindowStatus{true, false, true}; };
        RegisterWindow(&window, QStringLiteral("Served"), hooks);
        const auto found = FindWindowByTitle({QStringLiteral("Served")});
        QVERIFY(found);
        const QString socket = runtime.Folder() + QString::number(found->process);
        const QByteArray request = "STATE " + QByteArray::number(found->id) + '\n';

        // Each sends requests as fast as the socket takes them and never
        // reads; dropped, it connects again. It says so on its output once it
        // has sent.
        const QString flood = QStringLiteral(
            "import socket, sys, time\n"
            "line = sys.argv[2].encode() * 64\n"
            "said = False\n"
            "end = time.monotonic() + 60\n"
            "while time.monotonic() < end:\n"
            "    try:\n"
            "        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)\n"
            "        s.connect(sys.argv[1])\n"
            "        s.setblocking(False)\n"
            "        while time.monotonic() < end:\n"
            "            try:\n"
            "                s.send(line)\n"
            "                if not said:\n"
            "                    print('sending', flush=True)\n"
            "                    said = True\n"
            "            except BlockingIOError:\n"
            "                time.sleep(0.005)\n"
            "    except OSError:\n"
            "        time.sleep(0.01)\n");
        std::vector<std::unique_ptr<QProcess>> flooders;
        for (int i = 0; i < 20; ++i) {
            auto& flooder = flooders.emplace_back(std::make_unique<QProcess>());
            flooder->start(QStringLiteral("python3"),
                           {QStringLiteral("-c"), flood, socket, QString::fromLatin1(request)});
            QVERIFY(flooder->waitForStarted());
        }
        const auto stop = qScopeGuard([&flooders] {
            for (auto& flooder : flooders) {
                flooder->kill();
                flooder->waitForFinished();
            }
        });
        // The program serves its events meanwhile, as a running one does.
        // Each that has started flooding; on a busy machine some may start
        // late, and the flood of those that did is enough to show the fault.
        const auto sending = [&flooders] {
            return std::count_if(flooders.begin(), flooders.end(),
                                 [](const auto& flooder) { return flooder->canReadLine(); });
        };
        QElapsedTimer clock;
        clock.start();
        while (sending() < qsizetype(flooders.size()) && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QVERIFY(sending() >= 4);
        clock.restart();
        const QByteArray reply = AskRaw(socket, request);
        const qint64 took = clock.elapsed();
        QCOMPARE(reply, QByteArray("STATE 1 0 1"));
        QVERIFY2(took < 1000, qPrintable(QString::number(took)));
    }

    // A socket nobody listens on: its titles never count, and it is removed
    // once its process is known to be gone. A live process of that id may be
    // between making its socket and listening on it.
    void socketWithoutListener_data()
    {
        QTest::addColumn<bool>("processAlive");
        QTest::newRow("process gone: removed") << false;
        QTest::newRow("process alive: kept") << true;
    }
    void socketWithoutListener()
    {
        QFETCH(bool, processAlive);
        PrivateRuntime runtime;
        const QString folder = WindowRegistryFolder();
        QVERIFY(!folder.isEmpty());
        const qint64 process = processAlive ? qint64(::getppid()) : DeadProcess();
        const QString socket = folder + QString::number(process);
        LeaveDeadSocket(socket);
        WriteTitles(socket + QStringLiteral(".titles"), "1 Left%20behind\n");
        QVERIFY(!FindWindowByTitle({QStringLiteral("Left behind")}));
        QCOMPARE(QFile::exists(socket), processAlive);
        QCOMPARE(QFile::exists(socket + QStringLiteral(".titles")), processAlive);
    }

    void titlesWithoutSocketOfDeadProcessRemoved()
    {
        PrivateRuntime runtime;
        const QString folder = WindowRegistryFolder();
        const QString titles = folder + QString::number(DeadProcess()) + QStringLiteral(".titles");
        WriteTitles(titles, "1 Orphan\n");
        QVERIFY(!FindWindowByTitle({QStringLiteral("Orphan")}));
        QVERIFY(!QFile::exists(titles));
    }

    // A running copy older than activation tokens refuses a request with one:
    // it is asked again without the token, and so still shown.
    void peerOlderThanTokensIsShownWithoutOne()
    {
        PrivateRuntime runtime;
        const QString socket = WindowRegistryFolder() + QString::number(::getppid());
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, QFile::encodeName(socket).constData(), sizeof address.sun_path);
        QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
        QVERIFY(::listen(listener, 4) == 0);
        QList<QByteArray> heard;
        std::thread olderCopy([&] {
            for (int request = 0; request < 2; ++request) {
                // A client that stops asking must not hold the test.
                pollfd waiting{listener, POLLIN, 0};
                if (::poll(&waiting, 1, 3000) != 1)
                    return;
                const int connection = ::accept(listener, nullptr, nullptr);
                if (connection < 0)
                    return;
                QByteArray line;
                char c = 0;
                while (::read(connection, &c, 1) == 1 && c != '\n')
                    line += c;
                heard.append(line);
                const QByteArray reply = line.count(' ') == 2 ? "OK\n" : "ERROR\n";
                (void)!::write(connection, reply.constData(), size_t(reply.size()));
                ::close(connection);
            }
        });
        const RegisteredWindow window{qint64(::getppid()), 7, QStringLiteral("Older")};
        const bool shown = ShowRegisteredWindow(window, ShowCommand::Normal, QStringLiteral("t-2"));
        olderCopy.join();
        ::close(listener);
        QVERIFY(shown);
        QCOMPARE(heard, (QList<QByteArray>{"SHOW 7 normal t-2", "SHOW 7 normal"}));
    }

    // A peer that listens but never answers: its windows are still found from
    // their published titles, and requests to it give up within their bounds.
    void hungPeerIsFoundAndCostsLittle()
    {
        PrivateRuntime runtime;
        const QString folder = WindowRegistryFolder();
        const QString socket = folder + QString::number(::getppid());
        QLocalServer hung;
        QVERIFY(hung.listen(socket));
        WriteTitles(socket + QStringLiteral(".titles"), "7 Busy%20copy\n");

        QElapsedTimer clock;
        clock.start();
        const auto found = FindWindowByTitle({QStringLiteral("busy COPY")});
        QVERIFY(found);
        QCOMPARE(found->process, qint64(::getppid()));
        QCOMPARE(found->id, quint64(7));
        QVERIFY(!QueryWindowStatus(*found));
        QVERIFY(!ShowRegisteredWindow(*found, ShowCommand::Normal));
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(QFile::exists(socket));
    }
};

FENDREL_TEST(WindowRegistryTest)

#include "window_registry_test.moc"
