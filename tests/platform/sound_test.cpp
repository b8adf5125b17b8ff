// What the sound cues ask of the desktop's sound service (event ids, the ping
// file, the bell when the file cannot be played), the delivered ping, and the
// busy wait.

#include "platform/sound.h"
#include "platform/ticks.h"

#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QtTest>
#include <vector>

namespace {

// Every request made of the sound service while it lives.
struct RequestLog {
    std::vector<SoundRequest> requests;
    RequestLog()
    {
        SetSoundRequestRecorder([this](const SoundRequest& request) { requests.push_back(request); });
    }
    ~RequestLog() { SetSoundRequestRecorder({}); }
};

bool NotPlayed(SoundOutcome outcome)
{
    return outcome == SoundOutcome::Refused || outcome == SoundOutcome::Failed;
}

} // namespace

class SoundTest : public QObject {
    Q_OBJECT
private slots:
    void asteriskIsTheInformationEvent()
    {
        RequestLog log;
        std::vector<SoundCue> seen;
        SetSoundObserver([&](SoundCue cue) { seen.push_back(cue); });
        PlayAsterisk();
        SetSoundObserver({});
        QCOMPARE(seen, std::vector<SoundCue>{SoundCue::Asterisk});
        QCOMPARE(log.requests.size(), size_t(1));
        QCOMPARE(log.requests[0].eventId, QStringLiteral("dialog-information"));
        QCOMPARE(log.requests[0].fileName, QString());
        // Never waited for, whatever the service answered.
        QVERIFY(log.requests[0].outcome == SoundOutcome::Started
                || log.requests[0].outcome == SoundOutcome::Refused);
    }

    void pingPlaysTheFileBesideTheProgram()
    {
        RequestLog log;
        std::vector<SoundCue> seen;
        SetSoundObserver([&](SoundCue cue) { seen.push_back(cue); });
        PlayPing();
        SetSoundObserver({});
        QCOMPARE(seen, std::vector<SoundCue>{SoundCue::Ping});
        QVERIFY(!log.requests.empty());
        QCOMPARE(log.requests[0].fileName, QCoreApplication::applicationDirPath() + "/ping.wav");
        QCOMPARE(log.requests[0].eventId, QString());
    }

    // A file that cannot be played gives the theme's bell instead; one that
    // played (on a machine with sound) or was stopped does not.
    void bellWhenTheFileCannotBePlayed_data()
    {
        QTest::addColumn<QString>("file"); // "@": the delivered ping.wav
        QTest::addColumn<bool>("mustFail");
        QTest::newRow("missing file") << "/nonexistent/ping.wav" << true;
        QTest::newRow("not a sound") << "text" << true;
        QTest::newRow("the delivered ping") << "@" << false;
    }
    void bellWhenTheFileCannotBePlayed()
    {
        QFETCH(QString, file);
        QFETCH(bool, mustFail);
        QTemporaryDir dir;
        if (file == QLatin1String("text")) {
            file = dir.path() + QStringLiteral("/notes.wav");
            QFile text(file);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not a sound at all\n");
        } else if (file == QLatin1String("@")) {
            const QString folder = qEnvironmentVariable("FENDREL_PROGRAM_DIR");
            if (folder.isEmpty())
                QSKIP("run through ctest, which names the program folder");
            file = folder + QStringLiteral("/ping.wav");
        }
        RequestLog log;
        QElapsedTimer clock;
        clock.start();
        PlaySoundFileAndWait(file);
        QVERIFY2(clock.elapsed() < 10000, "a sound call hung");

        QVERIFY(!log.requests.empty());
        QCOMPARE(log.requests[0].fileName, file);
        QCOMPARE(log.requests[0].eventId, QString());
        const bool notPlayed = NotPlayed(log.requests[0].outcome);
        if (mustFail)
            QVERIFY(notPlayed);
        QCOMPARE(log.requests.size(), size_t(notPlayed ? 2 : 1));
        if (notPlayed) {
            QCOMPARE(log.requests[1].eventId, QStringLiteral("bell"));
            QCOMPARE(log.requests[1].fileName, QString());
        }
    }

    void pingIsDeliveredBesideTheProgram()
    {
        const QString folder = qEnvironmentVariable("FENDREL_PROGRAM_DIR");
        if (folder.isEmpty())
            QSKIP("run through ctest, which names the program folder");
        QFile file(folder + QStringLiteral("/ping.wav"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("RIFF"));
        QCOMPARE(bytes.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(bytes.mid(36, 4), QByteArray("data"));
        const auto u32 = [&](int at) {
            quint32 v = 0;
            for (int i = 3; i >= 0; --i)
                v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
            return v;
        };
        QCOMPARE(u32(4), quint32(bytes.size() - 8));
        QCOMPARE(u32(40), quint32(bytes.size() - 44));
        const double seconds = double(u32(40)) / u32(28);
        QVERIFY(seconds > 0.1 && seconds < 1.0); // a short ping
    }

    void pauseEndsPastTheDuration()
    {
        std::int32_t now = 1000;
        int reads = 0;
        PauseOn(5, [&] { ++reads; return now++; });
        // start 1000; readings 1001..1006 until one is greater than 1005
        QCOMPARE(now, 1007);
        QCOMPARE(reads, 7);
    }

    void pauseEndsWhenTheCounterWraps()
    {
        std::int32_t now = INT32_MAX - 2;
        PauseOn(1000, [&] {
            const std::int32_t reading = now;
            now = (now == INT32_MAX) ? INT32_MIN : now + 1;
            return reading;
        });
        QCOMPARE(now, INT32_MIN + 1); // stopped at the first reading after the wrap
    }

    void pauseNearTheTopDoesNotOverflow()
    {
        // start + duration lies beyond the 32-bit range: the wait still ends
        // (at the wrap) instead of ending at once.
        std::int32_t now = INT32_MAX - 10;
        int reads = 0;
        PauseOn(1000, [&] {
            ++reads;
            const std::int32_t reading = now;
            now = (now == INT32_MAX) ? INT32_MIN : now + 1;
            return reading;
        });
        // the start, the ten readings up to the top, and the wrapped one
        QCOMPARE(reads, 12);
    }

    void pauseWaitsOnTheRealClock()
    {
        QElapsedTimer clock;
        clock.start();
        Pause(200);
        QVERIFY(clock.elapsed() >= 200);
    }
};

FENDREL_TEST(SoundTest)
#include "sound_test.moc"
