/*
 * Plays effects on mixer channels and one music track at a time; without an opened device the
 * calls leave the mixer alone. Effects are loaded on first use and cached until the destructor,
 * while a new music path replaces the loaded track. The paused flag drops new effects and holds
 * music that is started meanwhile.
 */
#include "host/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "host/Log.h"

namespace host::sdl {

namespace {
// Clamps, then rounds to the mixer's 0 to 128 scale: 0.7 gives 89.6, so 90.
int MixVolume(float v) {
    return int(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME + 0.5f);
}
} // namespace

SdlAudio::SdlAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        unavailableReason_ = SDL_GetError();
        Log::Info("No audio device; playing silently (" + unavailableReason_ + ")");
        return;
    }
    Mix_AllocateChannels(32);
    open_ = true;
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    // Playback stops before the sounds are freed, and they are freed before the mixer closes.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [path, chunk] : chunks_)
        Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudio::Chunk(const std::string& path) {
    auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) Log::Warning("Cannot load sound " + path + ": " + Mix_GetError());
    // A failed load is cached as null, so a missing file is tried and warned about once.
    chunks_[path] = c;
    return c;
}

void SdlAudio::PlayOneShot(const AudioClip& clip, float volume) {
    if (!open_ || clip.path.empty() || paused_) return;
    if (Mix_Chunk* c = Chunk(clip.path)) {
        int channel = Mix_PlayChannel(-1, c, 0);
        // A channel keeps its volume for the next sound, so each play sets it.
        if (channel >= 0) Mix_Volume(channel, MixVolume(volume));
    }
}

void SdlAudio::StartMusic(const AudioClip& clip, bool loop, float volume) {
    if (!open_ || clip.path.empty()) return;
    if (clip.path != musicPath_) {
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        music_ = Mix_LoadMUS(clip.path.c_str());
        // Recorded even when loading failed, so repeating the same path does not load or warn
        // again.
        musicPath_ = clip.path;
        if (!music_) Log::Warning("Cannot load music " + clip.path + ": " + Mix_GetError());
    }
    if (!music_) return;
    Mix_VolumeMusic(MixVolume(volume));
    Mix_PlayMusic(music_, loop ? -1 : 1);
    if (paused_) Mix_PauseMusic();
}

void SdlAudio::StopMusic() {
    if (open_) Mix_HaltMusic();
}

void SdlAudio::PauseMusic() {
    if (open_) Mix_PauseMusic();
}

void SdlAudio::ResumeMusic() {
    // During an overall pause this does nothing; SetPaused(false) resumes the music.
    if (open_ && !paused_) Mix_ResumeMusic();
}

void SdlAudio::SetMusicVolume(float volume) {
    if (open_) Mix_VolumeMusic(MixVolume(volume));
}

void SdlAudio::SetPaused(bool paused) {
    paused_ = paused;
    if (!open_) return;
    if (paused) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    } else {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
}

} // namespace host::sdl
