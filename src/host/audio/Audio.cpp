/*
 * Keeps the playing state of audio sources and turns it into play records and backend calls.
 * Play() sets the source's own flags, then has the engine's AudioSystem record the play and start
 * it, as the one music stream when it loops and as an effect otherwise. Stopping and pausing reach
 * the backend only through the source that owns that stream. At the end of the frame Advance()
 * moves the clocks, ends finished sources and passes on a changed music volume.
 */
#include "host/audio/Audio.h"

#include <algorithm>
#include <cmath>

#include "host/Log.h"
#include "host/engine/Engine.h"

namespace host {

namespace {
// Mute wins over everything and a negative scale counts as 0. The scale has no upper limit: volume
// 0.5 with scale 3 gives 1.5.
float EffectiveVolume(const AudioSource& s, float scale = 1) {
    return s.mute ? 0.f : Clamp01(s.volume) * std::max(scale, 0.f);
}
} // namespace

// ---------------------------------------------------------------- AudioSource

AudioSource::AudioSource(const AudioSource& o)
    : ComponentOf<AudioSource>(o), clip(o.clip), loop(o.loop), volume(o.volume), pitch(o.pitch),
      playOnAwake(o.playOnAwake), spatialBlend(o.spatialBlend), mute(o.mute) {}

void AudioSource::Play() {
    if (!clip) return;
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource: cannot play a disabled audio source");
        return;
    }
    playing_ = true;
    paused_ = false;
    // Playing again while already playing starts over from 0.
    time = 0;
    auto& audio = AudioSystem::Of(engine());
    audio.Record(clip->name, false, EffectiveVolume(*this), pitch);
    audio.Started(this);
}

void AudioSource::Stop() {
    if (!playing_) return;
    playing_ = false;
    paused_ = false;
    time = 0;
    // The entry in playing_ stays until Advance() next meets it, so Stop() can be called from
    // inside that loop without moving its elements.
    AudioSystem::Of(engine()).Stopped(this);
}

void AudioSource::Pause() {
    if (!playing_ || paused_) return;
    paused_ = true;
    auto& audio = AudioSystem::Of(engine());
    if (audio.music_.get() == this && audio.backend_) audio.backend_->PauseMusic();
}

void AudioSource::UnPause() {
    if (!playing_ || !paused_) return;
    paused_ = false;
    auto& audio = AudioSystem::Of(engine());
    if (audio.music_.get() == this && audio.backend_) audio.backend_->ResumeMusic();
}

// Leaves playing_, time and the source's own clip alone, so one-shots can overlap a running
// Play(). While the listener is paused the effect is recorded but dropped, not queued for later.
void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource: cannot play a disabled audio source");
        return;
    }
    auto& audio = AudioSystem::Of(engine());
    float v = EffectiveVolume(*this, volumeScale);
    audio.Record(oneShot.name, true, v, pitch);
    if (audio.backend_ && !audio.paused_) audio.backend_->PlayOneShot(oneShot, v, pitch);
}

// OnDisable() stops the source, so enabling it again plays the clip from the start.
void AudioSource::OnEnable() {
    if (playOnAwake && clip && !playing_) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

// ---------------------------------------------------------------- AudioListener

void AudioListener::SetPause(bool paused) {
    AudioSystem::Of(Engine::Current()).SetPaused(paused);
}

bool AudioListener::IsPaused() {
    return AudioSystem::Of(Engine::Current()).paused();
}

// ---------------------------------------------------------------- AudioSystem

AudioSystem::AudioSystem(Engine& engine) : engine_(engine) {
    // The callback holds a bare this, so the system must stay in place for as long as the engine
    // runs its phases.
    engine.OnPhase(FramePhase::EndOfFrame, [this] { Advance(); });
}

AudioSystem& AudioSystem::Of(Engine& engine) {
    return engine.Service<AudioSystem>();
}

size_t AudioSystem::CountPlays(const std::string& clip) const {
    return size_t(std::count_if(plays_.begin(), plays_.end(),
                                [&](const PlayRecord& r) { return r.clip == clip; }));
}

void AudioSystem::SetBackend(IAudioBackend* backend) {
    backend_ = backend;
    if (!backend_) return;
    backend_->SetPaused(paused_);
    // Brings a newly attached backend up to date with music that is already running. StartMusic()
    // carries no paused state, so a paused source needs the extra call.
    if (AudioSource* m = music_.get(); m && m->playing_) {
        musicVolume_ = EffectiveVolume(*m);
        backend_->StartMusic(*m->clip, m->loop, musicVolume_);
        if (m->paused_) backend_->PauseMusic();
    }
}

void AudioSystem::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (backend_) backend_->SetPaused(paused);
}

void AudioSystem::Record(const std::string& clip, bool oneShot, float volume, float pitch) {
    plays_.push_back({clip, engine_.Time().time, oneShot, volume, pitch, paused_});
}

void AudioSystem::Started(AudioSource* source) {
    // Replaying a source that is still listed must not add it twice, or its time would advance by
    // two steps a frame.
    if (std::none_of(playing_.begin(), playing_.end(),
                     [&](const Ref<AudioSource>& r) { return r.get() == source; }))
        playing_.emplace_back(source);
    float v = EffectiveVolume(*source);
    if (source->loop) {
        music_ = source;
        musicVolume_ = v;
        if (backend_) backend_->StartMusic(*source->clip, true, v);
    } else {
        if (music_.get() == source) Stopped(source); // it played as music before; now an effect
        if (backend_ && !paused_) backend_->PlayOneShot(*source->clip, v, source->pitch);
    }
}

void AudioSystem::Stopped(AudioSource* source) {
    if (music_.get() != source) return;
    music_.Reset();
    if (backend_) backend_->StopMusic();
}

void AudioSystem::Advance() {
    float dt = engine_.Time().unscaledDeltaTime;
    for (size_t i = 0; i < playing_.size();) {
        AudioSource* s = playing_[i].get();
        // The last entry fills the gap, so i stays put and the moved entry is looked at next.
        if (!s || !s->playing_) {
            playing_[i] = std::move(playing_.back());
            playing_.pop_back();
            continue;
        }
        ++i;
        if (s->paused_ || paused_) continue;
        s->time += dt;
        float length = s->clip->length;
        if (s->time < length) continue;
        // With length 2, a time of 2.5 wraps to 0.5. A looping clip of length 0 takes neither
        // branch and goes on playing.
        if (s->loop && length > 0)
            s->time = std::fmod(s->time, length);
        else if (!s->loop)
            s->Stop();
    }
    if (AudioSource* m = music_.get(); m && backend_) {
        float v = EffectiveVolume(*m);
        // Volume and mute are plain public fields, so changes to them are found here by
        // comparison.
        if (v != musicVolume_) {
            musicVolume_ = v;
            backend_->SetMusicVolume(v);
        }
    }
}

} // namespace host
