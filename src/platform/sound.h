#pragma once
// The program's two sound cues, given through the desktop's sound service.
// Neither ever reports a failure: with no sound device they are silent.

#include <QString>
#include <functional>

enum class SoundCue { Ping, Asterisk };

// Plays ping.wav from the program folder and returns when it has ended (the
// wait is bounded by the sound's length plus a margin). When the file cannot
// be played, the desktop's bell sounds instead.
void PlayPing();

// Starts the desktop's information sound and returns at once.
void PlayAsterisk();

// Plays a sound file and waits for its end, as PlayPing does.
void PlaySoundFileAndWait(const QString& path);

// Called with each cue before it sounds; lets a caller see which cues were
// given. Pass an empty function to stop observing.
void SetSoundObserver(std::function<void(SoundCue)> observer);

// How the desktop's sound service dealt with one request.
enum class SoundOutcome {
    Refused,   // not started (no sound device, no such event or file, ...)
    Started,   // started, and not waited for
    Played,    // waited for: played to its end
    Failed,    // waited for: started, then ended with an error
    Canceled,  // waited for: stopped by someone else
    Unfinished // waited for: still playing past its length and margin, then stopped
};

// One request made of the sound service: a theme event or a sound file.
struct SoundRequest {
    QString eventId;  // the theme's event id, or empty for a file
    QString fileName; // the file, or empty for an event
    SoundOutcome outcome;
};

// Called with each request once the sound service has answered it, in the
// order they were made; lets a caller see what was really asked for. Pass an
// empty function to stop recording.
void SetSoundRequestRecorder(std::function<void(const SoundRequest&)> recorder);
