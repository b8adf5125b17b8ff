// One copy of the program at a time: the start-up check in this process, and
// real copies of the program started beside each other on one data home.

#include "app/edit.h"
#include "app/startup.h"
#include "core/values/clock_stamp.h"
#include "core/values/global.h"
#include "platform/registry/window_registry.h"
#include "widgets/registered_window.h"
#include "widgets/title_clock.h"

#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

QString ProgramFile()
{
    return qEnvironmentVariable("FENDREL_PROGRAM_DIR") + QStringLiteral("/fendrel");
}

// A copy of the program started with this process's environment (data home
// and registry folder included); killed when the object goes.
class RunningProgram {
public:
    RunningProgram()
    {
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(ProgramFile(), {});
        process.waitForStarted();
    }
    ~RunningProgram()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    qint64 Id() const { return id_ ? id_ : (id_ = process.processId()); }
    QProcess process;

private:
    mutable qint64 id_ = 0;
};

// The registered window of that process, waiting up to `timeoutMs` for it.
std::optional<RegisteredWindow> WindowOf(qint64 process, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    do {
        for (const RegisteredWindow& window : ListRegisteredWindows()) {
            if (window.process == process)
                return window;
        }
        QTest::qWait(50);
    } while (clock.elapsed() < timeoutMs);
    return std::nullopt;
}

bool ShownNormal(const RegisteredWindow& window)
{
    const std::optional<WindowStatus> status = QueryWindowStatus(window);
    return status && status->visible && !status->minimized;
}

bool Minimized(const RegisteredWindow& window)
{
    const std::optional<WindowStatus> status = QueryWindowStatus(window);
    return status && status->minimized;
}

// A copy's window, shown and then minimised by request, as a user would leave it.
std::optional<RegisteredWindow> MinimisedWindowOf(const RunningProgram& program)
{
    std::optional<RegisteredWindow> window = WindowOf(program.Id());
    if (!window)
        return window;
    QElapsedTimer clock;
    clock.start();
    while (!ShownNormal(*window) && clock.elapsed() < 10000)
        QTest::qWait(50);
    ShowRegisteredWindow(*window, ShowCommand::Minimized);
    while (!Minimized(*window) && clock.elapsed() < 15000)
        QTest::qWait(50);
    return window;
}

} // namespace

class InstanceTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Global::AppTitle = kAppTitle; }

    void firstCopyTakesTheTitleAndIsFindable()
    {
        TempDataHome home;
        Edit edit;
        const QString before = RunningCopyTitlesAt(kAppTitle, QDateTime::currentDateTime()).present;
        QVERIFY(CheckPreviousInstance(edit));
        const QString after = RunningCopyTitlesAt(kAppTitle, QDateTime::currentDateTime()).present;
        QVERIFY2(edit.windowTitle() == before || edit.windowTitle() == after,
                 qPrintable(edit.windowTitle()));
        QVERIFY(!edit.isVisible());

        const TitleClock* clock = TitleClock::Of(&edit);
        QVERIFY(clock);
        QVERIFY(clock->LastStamp.isEmpty());
        QVERIFY(clock->Timerclock->isActive());

        // Still hidden, the window already marks a running copy: a second
        // check finds it, shows it and says this copy must end.
        const auto found = FindWindowByTitle({edit.windowTitle().toLower()});
        QVERIFY(found);
        QCOMPARE(found->process, QCoreApplication::applicationPid());
        Edit second;
        QVERIFY(!CheckPreviousInstance(second));
        QVERIFY(edit.isVisible());
        QVERIFY(second.windowTitle().isEmpty());
        QVERIFY(!TitleClock::Of(&second));
    }

    // A window titled with this minute or the one before is a running copy,
    // whatever its letter case; an older title is not.
    void whichTitlesMarkARunningCopy_data()
    {
        QTest::addColumn<int>("minutesBack");
        QTest::addColumn<bool>("found");
        QTest::newRow("this minute") << 0 << true;
        QTest::newRow("the minute before") << 1 << true;
        QTest::newRow("two minutes before") << 2 << false;
    }
    void whichTitlesMarkARunningCopy()
    {
        QFETCH(int, minutesBack);
        QFETCH(bool, found);
        TempDataHome home;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const QDateTime now = QDateTime::currentDateTime();
            QWidget running;
            running.setWindowTitle(
                WindowTitleWithStamp(kAppTitle, ClockStamp(now.addSecs(-60 * minutesBack)))
                    .toUpper());
            running.showMinimized();
            RegisterTopLevelWindow(&running);
            Edit edit;
            const bool goesOn = CheckPreviousInstance(edit);
            if (ClockStamp() != ClockStamp(now))
                continue; // the minute turned during the check
            QCOMPARE(goesOn, !found);
            QCOMPARE(running.isMinimized(), !found);
            QCOMPARE(edit.windowTitle().isEmpty(), found);
            return;
        }
        QFAIL("the minute kept turning");
    }

    // The second copy asks the first before it reaches for a display, so it
    // hands over alike where no display can be reached at all.
    void secondProgramEndsAndBringsTheFirstForward_data()
    {
        QTest::addColumn<bool>("display");
        QTest::newRow("with the display") << true;
        QTest::newRow("with no display to reach") << false;
    }
    void secondProgramEndsAndBringsTheFirstForward()
    {
        QFETCH(bool, display);
        TempDataHome home;
        RunningProgram first;
        const std::optional<RegisteredWindow> window = MinimisedWindowOf(first);
        QVERIFY(window);
        QVERIFY(Minimized(*window));
        const RunningCopyTitles titles = RunningCopyTitlesAt(kAppTitle, QDateTime::currentDateTime());
        QVERIFY2(SameWindowTitle(window->title, titles.present)
                     || SameWindowTitle(window->title, titles.earlier),
                 qPrintable(window->title));

        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        if (!display) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.remove(QStringLiteral("DISPLAY"));
            environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
            second.setProcessEnvironment(environment);
        }
        second.start(ProgramFile(), {});
        QVERIFY(second.waitForStarted());
        const qint64 secondId = second.processId();
        QVERIFY(second.waitForFinished(5000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        // Only the restored state is checked: whether the window also gets
        // the focus is the window manager's decision on a real desktop.
        QTRY_VERIFY_WITH_TIMEOUT(ShownNormal(*window), 5000);
        QVERIFY(!QFile::exists(WindowRegistryFolder() + QString::number(secondId)
                               + QStringLiteral(".titles")));
        QCOMPARE(first.process.state(), QProcess::Running);
    }

    // The same second start, seen from inside: no window, no message, and no
    // data file touched.
    void secondStartShowsNothingAndOpensNoFile()
    {
        TempDataHome home;
        RunningProgram first;
        const std::optional<RegisteredWindow> window = MinimisedWindowOf(first);
        QVERIFY(window);
        const QString tot = home.DataPath() + QStringLiteral("Tot.dat");
        QVERIFY(QFile::exists(tot));
        QVERIFY(QFile::remove(tot));

        auto sawModal = std::make_shared<bool>(false);
        AnswerNextModal([sawModal](QWidget* modal) {
            *sawModal = true;
            modal->close();
        }, 2000);
        std::unique_ptr<Edit> edit(Main());
        QVERIFY(!edit);
        QVERIFY(!*sawModal);
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY2(!widget->isVisible(), qPrintable(widget->objectName()));
        QVERIFY(!QFile::exists(tot));
        QTRY_VERIFY_WITH_TIMEOUT(ShownNormal(*window), 5000);
    }

    void socketOfKilledCopyNeitherStopsNorOutlivesTheNextStart()
    {
        TempDataHome home;
        const QString folder = WindowRegistryFolder();
        auto first = std::make_unique<RunningProgram>();
        QVERIFY(WindowOf(first->Id()));
        const QString socket = folder + QString::number(first->Id());
        QVERIFY(QFile::exists(socket));
        first->process.kill();
        QVERIFY(first->process.waitForFinished());
        QVERIFY(QFile::exists(socket));
        QVERIFY(QFile::exists(socket + QStringLiteral(".titles")));

        // Watched through the files only, so that the cleaning is the new
        // copy's own and not this test's search.
        RunningProgram next;
        const QString nextTitles = folder + QString::number(next.Id()) + QStringLiteral(".titles");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(nextTitles), 10000);
        QVERIFY(!QFile::exists(socket));
        QVERIFY(!QFile::exists(socket + QStringLiteral(".titles")));
        const std::optional<RegisteredWindow> window = WindowOf(next.Id());
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(ShownNormal(*window), 10000);
    }
};

FENDREL_TEST(InstanceTest)

#include "instance_test.moc"
