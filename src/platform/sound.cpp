#include "platform/sound.h"

#include "platform/folders.h"

#include <QFile>

#include <canberra.h>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

std::function<void(SoundCue)>& Observer()
{
    static std::function<void(SoundCue)> observer;
    return observer;
}

void Notify(SoundCue cue)
{
    if (Observer())
        Observer()(cue);
}

std::function<void(const SoundRequest&)>& Recorder()
{
    static std::function<void(const SoundRequest&)> recorder;
    return recorder;
}

void Record(const SoundRequest& request)
{
    if (Recorder())
        Recorder()(request);
}

ca_context* Context()
{
    static ca_context* context = [] {
        ca_context* created = nullptr;
        if (ca_context_create(&created) != CA_SUCCESS)
            return static_cast<ca_context*>(nullptr);
        ca_context_change_props(created, CA_PROP_APPLICATION_NAME, "Tarvo Quillet",
                                CA_PROP_APPLICATION_ID, "fendrel", nullptr);
        return created;
    }();
    return context;
}

void PlayEvent(const char* eventId)
{
    ca_context* context = Context();
    if (!context)
        return;
    const int answer = ca_context_play(context, 0, CA_PROP_EVENT_ID, eventId, nullptr);
    Record({QString::fromLatin1(eventId), QString(),
            answer == CA_SUCCESS ? SoundOutcome::Started : SoundOutcome::Refused});
}

// Length of a PCM wave file in milliseconds, from its header; 0 when unknown.
int WaveLengthMs(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray header = file.read(44);
    if (header.size() < 44 || !header.startsWith("RIFF"))
        return 0;
    const auto u32 = [&](int at) {
        return static_cast<quint32>(static_cast<unsigned char>(header[at]))
             | static_cast<quint32>(static_cast<unsigned char>(header[at + 1])) << 8
             | static_cast<quint32>(static_cast<unsigned char>(header[at + 2])) << 16
             | static_cast<quint32>(static_cast<unsigned char>(header[at + 3])) << 24;
    };
    const quint32 bytesPerSecond = u32(28);
    if (bytesPerSecond == 0)
        return 0;
    return static_cast<int>(static_cast<quint64>(file.size()) * 1000 / bytesPerSecond);
}

// Shared between the waiting caller and the sound service's finish callback,
// which may come after the caller has stopped waiting.
struct PlayState {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    int error = CA_SUCCESS;
};

void OnFinished(ca_context*, uint32_t, int error, void* userdata)
{
    auto* holder = static_cast<std::shared_ptr<PlayState>*>(userdata);
    {
        std::lock_guard lock((*holder)->mutex);
        (*holder)->done = true;
        (*holder)->error = error;
    }
    (*holder)->finished.notify_all();
    delete holder;
}

} // namespace

void SetSoundObserver(std::function<void(SoundCue)> observer)
{
    Observer() = std::move(observer);
}

void SetSoundRequestRecorder(std::function<void(const SoundRequest&)> recorder)
{
    Recorder() = std::move(recorder);
}

namespace {

// Plays the file and waits for its end, bounded by its length plus a margin.
SoundOutcome PlayFileAndWait(ca_context* context, const QString& path)
{
    ca_proplist* props = nullptr;
    if (ca_proplist_create(&props) != CA_SUCCESS)
        return SoundOutcome::Refused;
    const QByteArray file = QFile::encodeName(path);
    ca_proplist_sets(props, CA_PROP_MEDIA_FILENAME, file.constData());
    ca_proplist_sets(props, CA_PROP_CANBERRA_CACHE_CONTROL, "never");

    constexpr uint32_t kPlayId = 1;
    auto state = std::make_shared<PlayState>();
    auto* holder = new std::shared_ptr<PlayState>(state);
    const int started = ca_context_play_full(context, kPlayId, props, OnFinished, holder);
    ca_proplist_destroy(props);
    if (started != CA_SUCCESS) {
        delete holder; // the callback never comes for a refused request
        return SoundOutcome::Refused;
    }
    const auto bound = std::chrono::milliseconds(WaveLengthMs(path) + 1500);
    std::unique_lock lock(state->mutex);
    if (!state->finished.wait_for(lock, bound, [&] { return state->done; })) {
        lock.unlock();
        ca_context_cancel(context, kPlayId);
        return SoundOutcome::Unfinished;
    }
    if (state->error == CA_SUCCESS)
        return SoundOutcome::Played;
    return state->error == CA_ERROR_CANCELED ? SoundOutcome::Canceled : SoundOutcome::Failed;
}

} // namespace

void PlaySoundFileAndWait(const QString& path)
{
    ca_context* context = Context();
    if (!context)
        return;
    const SoundOutcome outcome = PlayFileAndWait(context, path);
    Record({QString(), path, outcome});
    // A file that could not be played still gives the user a sound.
    if (outcome == SoundOutcome::Refused || outcome == SoundOutcome::Failed)
        PlayEvent("bell");
}

void PlayPing()
{
    Notify(SoundCue::Ping);
    PlaySoundFileAndWait(ProgramFolder() + QStringLiteral("ping.wav"));
}

void PlayAsterisk()
{
    Notify(SoundCue::Asterisk);
    PlayEvent("dialog-information");
}
