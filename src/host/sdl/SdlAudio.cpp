/*
 * Plays effects and one music track through SDL_mixer. Effects are loaded on first use and kept by
 * path; a changed pitch gets its own resampled copy, built from the recorded clip and kept as
 * well. If the device does not open, open_ stays false and the playing methods do nothing. The
 * global pause is remembered apart from the mixer's state, so that sounds requested during it stay
 * silent.
 */
#include "host/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "host/Log.h"

namespace host::sdl {

namespace {
// Scales 0..1 to the mixer's 0..128, rounding to nearest: 0.3 gives 38.4 and so 38. Values outside
// the range are clamped.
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
    // At most 32 effects sound at once; a further one finds no free channel and is dropped.
    Mix_AllocateChannels(32);
    open_ = true;
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    // The mixer reads these buffers from its own thread, so playback has to stop before they are
    // freed.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [path, chunk] : chunks_)
        Mix_FreeChunk(chunk);
    for (auto& [key, chunk] : pitched_) {
        // These chunks were put together by hand in PitchedChunk, so their two allocations are
        // released by hand too.
        SDL_free(chunk->abuf);
        SDL_free(chunk);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudio::Chunk(const std::string& path) {
    auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) Log::Warning("Cannot load sound " + path + ": " + Mix_GetError());
    // A failed load is stored as null, so the file is neither tried nor warned about again.
    chunks_[path] = c;
    return c;
}

// `pitch` must be above zero, which PlayOneShot sees to. Fallbacks return the chunk owned by
// chunks_ and do not enter it in pitched_, or the destructor would free it twice.
Mix_Chunk* SdlAudio::PitchedChunk(const std::string& path, float pitch) {
    const std::string key = path + "@" + std::to_string(pitch);
    auto it = pitched_.find(key);
    if (it != pitched_.end()) return it->second;
    // Where the clip cannot be resampled it plays as recorded.
    Mix_Chunk* source = Chunk(path);
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (!source || !Mix_QuerySpec(&rate, &format, &channels) || channels < 1 ||
        SDL_AUDIO_BITSIZE(format) != 16 || !SDL_AUDIO_ISSIGNED(format))
        return source;
    // Linear interpolation between neighbouring frames, each channel on its own.
    const auto* in = reinterpret_cast<const Sint16*>(source->abuf);
    const size_t frames = source->alen / (sizeof(Sint16) * size_t(channels));
    // A higher pitch means fewer frames: at pitch 2, 44100 frames become 22050.
    const size_t outFrames = size_t(double(frames) / double(pitch));
    if (frames < 2 || outFrames < 1) return source;
    const size_t bytes = outFrames * size_t(channels) * sizeof(Sint16);
    auto* out = static_cast<Sint16*>(SDL_malloc(bytes));
    auto* chunk = static_cast<Mix_Chunk*>(SDL_calloc(1, sizeof(Mix_Chunk)));
    if (!out || !chunk) {
        SDL_free(out);
        SDL_free(chunk);
        return source;
    }
    for (size_t f = 0; f < outFrames; ++f) {
        // At pitch 1.5, output frame 3 reads position 4.5, the mean of source frames 4 and 5. Slow
        // pitches can run past the end, so the position is held at the last frame: with 4 frames
        // at pitch 0.5, output frame 7 asks for 3.5 and gets 3.
        const double at = std::min(double(f) * double(pitch), double(frames - 1));
        const size_t i = size_t(at);
        const size_t j = std::min(i + 1, frames - 1);
        const double t = at - double(i);
        for (int c = 0; c < channels; ++c)
            out[f * size_t(channels) + size_t(c)] =
                Sint16(std::lround(in[i * size_t(channels) + size_t(c)] * (1 - t) +
                                   in[j * size_t(channels) + size_t(c)] * t));
    }
    chunk->abuf = reinterpret_cast<Uint8*>(out);
    chunk->alen = Uint32(bytes);
    chunk->volume = MIX_MAX_VOLUME;
    chunk->allocated = 0; // its buffer is freed here, not by the mixer
    pitched_[key] = chunk;
    return chunk;
}

void SdlAudio::PlayOneShot(const AudioClip& clip, float volume, float pitch) {
    if (!open_ || clip.path.empty() || paused_) return;
    // Written as a negation so that NaN, like zero and below, plays as recorded.
    const bool asRecorded = !(pitch > 0) || std::fabs(pitch - 1) < 1e-3f;
    if (Mix_Chunk* c = asRecorded ? Chunk(clip.path) : PitchedChunk(clip.path, pitch)) {
        int channel = Mix_PlayChannel(-1, c, 0);
        // Volume is set on the channel because the chunk is shared by other plays of the clip.
        if (channel >= 0) Mix_Volume(channel, MixVolume(volume));
    }
}

void SdlAudio::StartMusic(const AudioClip& clip, bool loop, float volume) {
    if (!open_ || clip.path.empty()) return;
    // The same path keeps its loaded track and starts it over; a path that failed to load is not
    // retried.
    if (clip.path != musicPath_) {
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        music_ = Mix_LoadMUS(clip.path.c_str());
        musicPath_ = clip.path;
        if (!music_) Log::Warning("Cannot load music " + clip.path + ": " + Mix_GetError());
    }
    if (!music_) return;
    Mix_VolumeMusic(MixVolume(volume));
    Mix_PlayMusic(music_, loop ? -1 : 1);
    // Started and then held, so that SetPaused(false) lets it be heard.
    if (paused_) Mix_PauseMusic();
}

void SdlAudio::StopMusic() {
    if (open_) Mix_HaltMusic();
}

void SdlAudio::PauseMusic() {
    if (open_) Mix_PauseMusic();
}

void SdlAudio::ResumeMusic() {
    // During a global pause this does nothing; SetPaused(false) resumes the music later.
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
