// A tiny additive/subtractive synthesiser for the game's sound effects and music loop.
// Everything is generated from code at build time, so the repository carries no audio
// files and every clip can be tuned by editing numbers here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tangle::sounds {

constexpr int SampleRate = 22050;

using Buffer = std::vector<float>;

// Frequency of a note given in semitones from A4 (440 Hz).
float NoteHz(int semitonesFromA4);

// A plucked or bell-like tone: a few harmonics under an exponential decay.
void AddTone(Buffer& out, float startSec, float durationSec, float hz, float gain,
             float decayPerSec, float brightness = 0.3f, float attackSec = 0.004f);
// A sine whose pitch glides from hz0 to hz1.
void AddGlide(Buffer& out, float startSec, float durationSec, float hz0, float hz1, float gain,
              float attackSec = 0.005f);
// Band-limited noise (one-pole filtered) with an exponential decay.
void AddNoise(Buffer& out, float startSec, float durationSec, float gain, float decayPerSec,
              float lowpass, float highpass, uint32_t seed);
// A soft sustained pad (detuned sines) with slow attack and release.
void AddPad(Buffer& out, float startSec, float durationSec, float hz, float gain);

// Scales so the loudest sample is `peak` (below full scale: no clipping).
void Normalize(Buffer& b, float peak);
// Folds everything past `lengthSec` back onto the start, so a loop has no seam.
void WrapTail(Buffer& b, float lengthSec);
Buffer Silence(float seconds);

bool WriteWav(const std::string& path, const Buffer& b, std::string* error);

} // namespace tangle::sounds
