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
