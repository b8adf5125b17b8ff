/*
 * Plays the program's sounds through libcanberra, loaded with dlopen at the first sound, and
 * reports them to two optional hooks: an observer told which cue was asked for and a recorder told
 * what each play came to. Event sounds return once started; file sounds block the calling thread
 * until the sound service reports the end or a bound from the file's length runs out. When the
 * library or its context cannot be had, play calls return with no sound and no record.
 */
#include "platform/sound.h"

#include "platform/folders.h"

#include <QFile>

#include <canberra.h>
#include <chrono>
#include <condition_variable>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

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

// The sound library's calls. It is loaded with the first sound rather than at
// start-up, together with the audio libraries it brings: most starts show the
// window long before anything is played.
struct Canberra {
    decltype(&ca_context_create) contextCreate = nullptr;
    decltype(&ca_context_change_props) contextChangeProps = nullptr;
    decltype(&ca_context_play) contextPlay = nullptr;
    decltype(&ca_context_play_full) contextPlayFull = nullptr;
    decltype(&ca_context_cancel) contextCancel = nullptr;
    decltype(&ca_proplist_create) proplistCreate = nullptr;
    decltype(&ca_proplist_sets) proplistSets = nullptr;
    decltype(&ca_proplist_destroy) proplistDestroy = nullptr;
};

// The library's calls, or nullptr when it cannot be loaded (no sound then).
const Canberra* Library()
{
    // Loaded once by the first caller; a failure is kept too, so dlopen is not retried.
    static const std::optional<Canberra> library = []() -> std::optional<Canberra> {
        void* handle = ::dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return std::nullopt;
        Canberra calls;
        bool found = true;
        const auto load = [&](auto& call, const char* name) {
            call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(::dlsym(handle, name));
            // One missing symbol makes the whole library count as unavailable, so later code calls
            // every pointer without checking it.
            found = found && call;
        };
        load(calls.contextCreate, "ca_context_create");
        load(calls.contextChangeProps, "ca_context_change_props");
        load(calls.contextPlay, "ca_context_play");
        load(calls.contextPlayFull, "ca_context_play_full");
        load(calls.contextCancel, "ca_context_cancel");
        load(calls.proplistCreate, "ca_proplist_create");
        load(calls.proplistSets, "ca_proplist_sets");
        load(calls.proplistDestroy, "ca_proplist_destroy");
        if (!found)
            return std::nullopt;
        return calls;
    }();
    return library ? &*library : nullptr;
}

ca_context* Context()
{
    static ca_context* context = [] {
        const Canberra* ca = Library();
        ca_context* created = nullptr;
        // A failed creation is cached as null as well, so later play calls return at once.
        if (!ca || ca->contextCreate(&created) != CA_SUCCESS)
            return static_cast<ca_context*>(nullptr);
        ca->contextChangeProps(created, CA_PROP_APPLICATION_NAME, "Tarvo Quillet",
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
    const int answer =
        Library()->contextPlay(context, 0, CA_PROP_EVENT_ID, eventId, nullptr);
    // Event plays record an id and an empty path; they do not wait for the sound to end.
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
    // The size includes the header, so the length is a slight overestimate: a 176,444-byte file at
    // a byte rate of 176,400 gives 176,444 * 1000 / 176,400 = 1000 ms.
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
    // userdata is a heap copy of the shared_ptr made for this one play, so the state outlives a
    // caller that stopped waiting; deleting it drops the callback's share.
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
    const Canberra& ca = *Library();
    ca_proplist* props = nullptr;
    if (ca.proplistCreate(&props) != CA_SUCCESS)
        return SoundOutcome::Refused;
    const QByteArray file = QFile::encodeName(path);
    ca.proplistSets(props, CA_PROP_MEDIA_FILENAME, file.constData());
    ca.proplistSets(props, CA_PROP_CANBERRA_CACHE_CONTROL, "never");

    constexpr uint32_t kPlayId = 1;
    auto state = std::make_shared<PlayState>();
    auto* holder = new std::shared_ptr<PlayState>(state);
    const int started = ca.contextPlayFull(context, kPlayId, props, OnFinished, holder);
    ca.proplistDestroy(props);
    if (started != CA_SUCCESS) {
        delete holder; // the callback never comes for a refused request
        return SoundOutcome::Refused;
    }
    // The wait lasts the wave's length plus 1.5 s; a length of 0 from an unreadable header leaves
    // just the 1.5 s.
    const auto bound = std::chrono::milliseconds(WaveLengthMs(path) + 1500);
    std::unique_lock lock(state->mutex);
    if (!state->finished.wait_for(lock, bound, [&] { return state->done; })) {
        // The lock is released before cancelling so OnFinished, which takes the same mutex, can
        // still complete.
        lock.unlock();
        ca.contextCancel(context, kPlayId);
        return SoundOutcome::Unfinished;
    }
    if (state->error == CA_SUCCESS)
        return SoundOutcome::Played;
    // A cancel from elsewhere reports Canceled; any other error code is Failed.
    return state->error == CA_ERROR_CANCELED ? SoundOutcome::Canceled : SoundOutcome::Failed;
}

} // namespace

void PlaySoundFileAndWait(const QString& path)
{
    ca_context* context = Context();
    if (!context)
        return;
    const SoundOutcome outcome = PlayFileAndWait(context, path);
    // Recorded with the path and no event id, before any fallback bell plays.
    Record({QString(), path, outcome});
    // A file that could not be played still gives the user a sound.
    if (outcome == SoundOutcome::Refused || outcome == SoundOutcome::Failed)
        PlayEvent("bell");
}

void PlayPing()
{
    Notify(SoundCue::Ping);
    // Notify runs before playing, so the observer learns of the cue even when no sound comes or
    // the play blocks.
    PlaySoundFileAndWait(ProgramFolder() + QStringLiteral("ping.wav"));
}

void PlayAsterisk()
{
    Notify(SoundCue::Asterisk);
    // A theme event rather than a file, so this returns without waiting for the sound.
    PlayEvent("dialog-information");
}
