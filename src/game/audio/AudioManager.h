// AudioManager: looping background music with fades and one-shot sound effects by clip name,
// honouring the player's sound switch ("AudioEnabled"). One shared instance that lives across
// scenes; a scene may place its own only to contribute clips, which are merged into the
// instance before the extra object removes itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/save/Progress.h"
#include "host/objects/Component.h"
#include "host/objects/GameObject.h"
#include "host/time/Task.h"

namespace host {
struct AudioClip;
class AudioSource;
} // namespace host

namespace tangle {

class AudioManager : public host::ComponentOf<AudioManager> {
  public:
    static constexpr float DefaultBackgroundMusicVolume = 0.18f;
    static constexpr float DefaultFadeDuration = 0.75f;
    static constexpr const char* AudioResourceFolderPath = "Audio";
    static constexpr const char* BackgroundMusicResourcePath = "Audio/BGM";
    static constexpr const char* AudioEnabledKey = Progress::AudioEnabledKey;

    // The shared instance of the current engine, or of the given one; null when there is none.
    static AudioManager* Instance();
    static AudioManager* Instance(const host::Engine& engine);

    // Null entries may occur; they are skipped.
    std::vector<std::shared_ptr<host::AudioClip>> audioClips;
    float backgroundMusicVolume = DefaultBackgroundMusicVolume;
    float fadeDuration = DefaultFadeDuration;
    host::Ref<host::AudioSource> backgroundMusicSource;

    AudioManager();

    // Makes the shared instance (object "AudioManager") when none exists.
    static AudioManager& EnsureInstanceExists();

    void Awake() override;

    void Play(const std::string& name);
    void SetAudioEnabled(bool enabled);
    bool IsAudioEnabled() const { return isAudioEnabled; }

    void FadeBackgroundMusic(float targetVolume, bool stopAfterFade);
    void StartBackgroundMusic();
    void ApplyAudioListenerState();
    void MergeMissingAudioClips(const std::vector<std::shared_ptr<host::AudioClip>>& incoming);

    // Application notices (only the instance reacts).
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

  private:
    host::Task FadeRoutine(float targetVolume, bool stopAfterFade);
    void LoadClipsIfEmpty();
    bool MusicReady() const;

    bool isAudioEnabled = true;
    host::TaskHandle fadeTask_;
};

} // namespace tangle
