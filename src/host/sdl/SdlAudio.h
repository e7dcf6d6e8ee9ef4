// The audio backend of the desktop program: effects and the music stream through
// SDL_mixer. A machine without an audio device plays silence; that is not an error.
#pragma once

#include <string>
#include <unordered_map>

#include "host/audio/Audio.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace host::sdl {

class SdlAudio : public IAudioBackend {
  public:
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool available() const { return open_; }
    // Why the device did not open ("" when it did).
    const std::string& unavailableReason() const { return unavailableReason_; }

    void PlayOneShot(const AudioClip& clip, float volume, float pitch) override;
    void StartMusic(const AudioClip& clip, bool loop, float volume) override;
    void StopMusic() override;
    void PauseMusic() override;
    void ResumeMusic() override;
    void SetMusicVolume(float volume) override;
    void SetPaused(bool paused) override;

  private:
    Mix_Chunk* Chunk(const std::string& path);
    // The clip resampled to play at `pitch` (made once per clip and pitch).
    Mix_Chunk* PitchedChunk(const std::string& path, float pitch);
    bool open_ = false;
    std::string unavailableReason_;
    bool paused_ = false;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    std::unordered_map<std::string, Mix_Chunk*> pitched_; // owns its sample buffers
    Mix_Music* music_ = nullptr;
    std::string musicPath_;
};

} // namespace host::sdl
