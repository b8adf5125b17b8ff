// The sound cues without a sound device, the delivered ping, and the busy wait.

#include "platform/sound.h"
#include "platform/ticks.h"

#include "support/test_registry.h"

#include <QtTest>
#include <vector>

class SoundTest : public QObject {
    Q_OBJECT
private slots:
    void cuesAreGivenAndReturn()
    {
        // With no sound device (as on a build machine) both calls are silent
        // and return; the ping's wait is bounded by its length.
        std::vector<SoundCue> seen;
        SetSoundObserver([&](SoundCue cue) { seen.push_back(cue); });
        QElapsedTimer clock;
        clock.start();
        PlayAsterisk();
        PlayPing();
        PlaySoundFileAndWait(QStringLiteral("/nonexistent/ping.wav"));
        SetSoundObserver({});
        QVERIFY2(clock.elapsed() < 10000, "a sound call hung");
        QCOMPARE(seen, (std::vector<SoundCue>{SoundCue::Asterisk, SoundCue::Ping}));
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
