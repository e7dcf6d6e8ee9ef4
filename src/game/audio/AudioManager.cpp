/*
 * Plays background music through one looping source and each sound effect through a short-lived
 * source of its own. Awake settles which component is the shared instance, reads the saved sound
 * switch, loads clips, prepares the music source and then starts the music. Volume changes of the
 * music go through one fade task, which the switch and the application notices restart with a new
 * target. The switch gates both music and effects, and also pauses the audio listener.
 */
#include "game/audio/AudioManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "game/save/Progress.h"
#include "host/Log.h"
#include "host/Resources.h"
#include "host/audio/Audio.h"
#include "host/engine/Engine.h"
#include "host/engine/InstanceSlot.h"
#include "host/engine/SharedInstance.h"

namespace tangle {

namespace {

constexpr float QuietClipVolume = 0.2f;

float Clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}

bool ApproximatelyZero(float v) {
    // The relative part is far smaller than v itself, so in practice only zero and the tiniest
    // denormal values pass: 0.001 has a tolerance of 1e-9 and fails.
    float tolerance = std::max(1e-6f * std::fabs(v), std::numeric_limits<float>::denorm_min() * 8);
    return std::fabs(v) < tolerance;
}

std::vector<std::shared_ptr<host::AudioClip>> LoadFolderClips() {
    std::vector<std::shared_ptr<host::AudioClip>> clips;
    for (auto& clip : host::Resources::LoadAllAudioClips(AudioManager::AudioResourceFolderPath))
        clips.push_back(std::make_shared<host::AudioClip>(clip));
    return clips;
}

host::Task DestroyAfter(host::Ref<host::AudioSource> player, float seconds) {
    co_await host::Wait::Seconds(seconds);
    // The source may have gone during the wait, which is why it is held by Ref and tested here.
    if (player) player->engine().Destroy(player.get());
}

} // namespace

AudioManager::AudioManager() = default;

AudioManager* AudioManager::Instance() {
    return host::InstanceSlot<AudioManager>::Current();
}

AudioManager* AudioManager::Instance(const host::Engine& engine) {
    return host::InstanceSlot<AudioManager>::In(engine);
}

AudioManager& AudioManager::EnsureInstanceExists() {
    if (!Instance()) host::GameObject::Create("AudioManager")->AddComponent<AudioManager>();
    // Reads the slot again, so it needs Awake to have claimed it by the time AddComponent returns.
    return *Instance();
}

void AudioManager::Awake() {
    AudioManager* held = Instance(engine());
    if (held && held != this) {
        // An extra instance hands over its clips before its whole object is destroyed, and returns
        // before it touches the switch or the music.
        held->MergeMissingAudioClips(audioClips);
        engine().Destroy(gameObject());
        return;
    }
    host::ClaimSharedInstance(this);
    isAudioEnabled = Progress::Of(engine()).AudioEnabled();
    LoadClipsIfEmpty();

    host::AudioSource* music = GetComponent<host::AudioSource>();
    if (!music) music = gameObject()->AddComponent<host::AudioSource>();
    music->playOnAwake = false;
    music->loop = true;
    music->spatialBlend = 0;
    music->volume = isAudioEnabled ? Clamp01(backgroundMusicVolume) : 0.f;
    // Must be set before StartBackgroundMusic, which returns at once without a source.
    backgroundMusicSource = music;

    StartBackgroundMusic();
    ApplyAudioListenerState();
}

void AudioManager::LoadClipsIfEmpty() {
    if (!audioClips.empty()) return;
    auto loaded = LoadFolderClips();
    // An empty result leaves the list empty, so the next Play tries the folder again.
    if (!loaded.empty()) audioClips = std::move(loaded);
}

void AudioManager::MergeMissingAudioClips(
    const std::vector<std::shared_ptr<host::AudioClip>>& incoming) {
    if (incoming.empty()) return;
    if (audioClips.empty()) {
        audioClips = incoming;
        return;
    }
    std::unordered_set<std::string> names;
    for (auto& clip : audioClips)
        if (clip) names.insert(clip->name);
    // The insert both tests and records the name, so repeats within the incoming list are dropped
    // too: held A with incoming A, B, B gives A, B.
    for (auto& clip : incoming)
        if (clip && names.insert(clip->name).second) audioClips.push_back(clip);
}

void AudioManager::StartBackgroundMusic() {
    host::AudioSource* music = backgroundMusicSource.get();
    if (!music) return;
    if (!music->clip) {
        if (auto clip = host::Resources::LoadAudioClip(BackgroundMusicResourcePath))
            music->clip = *clip;
    }
    if (!music->clip) {
        host::Log::Warning("Background music clip not found at Resources/Audio/BGM");
        return;
    }
    if (isAudioEnabled) {
        if (!music->isPlaying()) {
            // Music that was not playing starts silent and fades in; music already playing fades
            // on from its present volume.
            music->volume = 0;
            music->Play();
        }
        FadeBackgroundMusic(backgroundMusicVolume, false);
    } else {
        music->volume = 0;
        music->Pause();
    }
}

void AudioManager::FadeBackgroundMusic(float targetVolume, bool stopAfterFade) {
    host::AudioSource* music = backgroundMusicSource.get();
    if (!music) return;
    if (targetVolume > 0 && !music->isPlaying()) music->UnPause();
    // The running fade has to end first, or two tasks would write the volume in turn.
    fadeTask_.Stop();
    fadeTask_ = StartTask(FadeRoutine(targetVolume, stopAfterFade));
}

host::Task AudioManager::FadeRoutine(float targetVolume, bool stopAfterFade) {
    host::Ref<host::AudioSource> music = backgroundMusicSource;
    if (!music) co_return;
    // Starting from the present volume lets a fade that replaces another go on without a jump.
    const float start = music->volume;
    // The floor keeps the division below away from zero.
    const float duration = std::max(fadeDuration, 0.01f);
    float elapsed = 0;
    while (elapsed < duration) {
        elapsed += engine().Time().unscaledDeltaTime;
        if (!music) co_return;
        // Linear and clamped: from 0 to 0.18 over 0.75 seconds, the volume is 0.09 after 0.375
        // seconds of unscaled time.
        music->volume = start + Clamp01(elapsed / duration) * (targetVolume - start);
        co_await host::Wait::NextFrame();
    }
    if (!music) co_return;
    music->volume = targetVolume;
    if (stopAfterFade && ApproximatelyZero(targetVolume)) music->Pause();
}

void AudioManager::ApplyAudioListenerState() {
    host::AudioListener::SetPause(!isAudioEnabled);
}

void AudioManager::Play(const std::string& name) {
    if (!isAudioEnabled) return;
    LoadClipsIfEmpty();
    const host::AudioClip* found = nullptr;
    for (auto& clip : audioClips) {
        if (clip && clip->name == name) {
            found = clip.get();
            break;
        }
    }
    if (!found) {
        host::Log::Warning("Clip not found: " + name);
        return;
    }
    // Each sound gets its own source, so the same clip can overlap itself; DestroyAfter removes
    // the source once the clip's length has passed.
    auto* player = gameObject()->AddComponent<host::AudioSource>();
    player->volume = (name == "Coin" || name == "Coins") ? QuietClipVolume : 1.f;
    player->clip = *found;
    player->Play();
    StartTask(DestroyAfter(player, found->length));
}

void AudioManager::SetAudioEnabled(bool enabled) {
    // Setting the same value again neither saves nor restarts the fade.
    if (enabled == isAudioEnabled) return;
    isAudioEnabled = enabled;
    // The switch travels with the cloud copy, so a new device starts with the player's choice.
    Progress::Of(engine()).SaveAudioEnabled(enabled);
    host::AudioListener::SetPause(!enabled);
    if (enabled)
        StartBackgroundMusic();
    else
        FadeBackgroundMusic(0, true);
}

bool AudioManager::MusicReady() const {
    // With the switch off this is false, so returning to the application does not bring the music
    // back.
    return Instance(engine()) == this && backgroundMusicSource && backgroundMusicSource->clip &&
           isAudioEnabled;
}

void AudioManager::OnApplicationPause(bool paused) {
    if (!MusicReady()) return;
    if (paused)
        FadeBackgroundMusic(0, true);
    else
        FadeBackgroundMusic(backgroundMusicVolume, false);
}

void AudioManager::OnApplicationFocus(bool focused) {
    // Losing focus counts as a pause. If both notices arrive, the second restarts the same fade
    // from the volume reached so far.
    OnApplicationPause(!focused);
}

} // namespace tangle
