// The audio model. An AudioClip names a sound and its length; an AudioSource plays clips on
// its object; AudioListener is the global pause. The engine's AudioSystem records every play
// (tests assert on Plays()) and forwards to an optional backend that makes sound (the desktop
// program's mixer); headless there is none and nothing else changes.
//
// A looping source is music: the backend has one music stream, owned by the looping source
// that played last, and follows its volume, mute, pause and stop. A non-looping Play() and
// every PlayOneShot are fire-and-forget effects. Sources keep time in real (unscaled) time,
// which stops while the listener is paused; a non-looping source stops at the clip's end.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/engine/EngineFwd.h"
#include "host/objects/Component.h"
#include "host/objects/Object.h"

namespace host {

struct AudioClip {
    std::string name;
    float length = 0; // seconds
    std::string path; // the file, for a backend; empty for a clip made in code
};

class IAudioBackend {
  public:
    virtual ~IAudioBackend() = default;
    // pitch: the playback speed, 1 the clip as recorded (2 an octave up, half as long).
    virtual void PlayOneShot(const AudioClip& clip, float volume, float pitch) = 0;
    virtual void StartMusic(const AudioClip& clip, bool loop, float volume) = 0;
    virtual void StopMusic() = 0;
    virtual void PauseMusic() {}
    virtual void ResumeMusic() {}
    virtual void SetMusicVolume(float volume) = 0;
    // The global pause: every sound, music included, holds while paused.
    virtual void SetPaused(bool paused) = 0;
};

class AudioSource : public ComponentOf<AudioSource> {
  public:
    std::optional<AudioClip> clip;
    bool loop = false;
    float volume = 1;
    float pitch = 1; // playback speed of what this source plays
    bool playOnAwake = true;
    float spatialBlend = 0; // 0 = 2D
    bool mute = false;
    float time = 0; // playback position, seconds

    AudioSource() = default;
    AudioSource(const AudioSource& other);

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1);
    // Playing and not paused (the global pause does not change it).
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return playing_ && paused_; }

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class AudioSystem;
    bool playing_ = false;
    bool paused_ = false;
};

class AudioListener {
  public:
    static void SetPause(bool paused);
    static bool IsPaused();
};

class AudioSystem {
  public:
    struct PlayRecord {
        std::string clip;
        double time;         // game time of the play
        bool oneShot;        // PlayOneShot rather than Play
        float volume;        // after volume scale and mute
        float pitch = 1;     // the source's pitch
        bool paused = false; // the listener was paused when it played
    };

    explicit AudioSystem(Engine& engine);
    static AudioSystem& Of(Engine& engine);

    const std::vector<PlayRecord>& Plays() const { return plays_; }
    void ClearPlays() { plays_.clear(); }
    // Plays of one clip, for tests.
    size_t CountPlays(const std::string& clip) const;

    // Not owned; must outlive its use (SetBackend(nullptr) to detach).
    void SetBackend(IAudioBackend* backend);
    IAudioBackend* backend() const { return backend_; }

    void SetPaused(bool paused);
    bool paused() const { return paused_; }
    // The source that owns the music stream, if any.
    AudioSource* music() const { return music_.get(); }

  private:
    friend class AudioSource;
    void Record(const std::string& clip, bool oneShot, float volume, float pitch);
    void Started(AudioSource* source);
    void Stopped(AudioSource* source);
    void Advance();

    Engine& engine_;
    IAudioBackend* backend_ = nullptr;
    bool paused_ = false;
    std::vector<PlayRecord> plays_;
    std::vector<Ref<AudioSource>> playing_;
    Ref<AudioSource> music_;
    float musicVolume_ = -1; // last volume sent to the backend
};

} // namespace host
