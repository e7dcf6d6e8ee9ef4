/*
 * Mixes synthesised voices into a mono float buffer and writes it as a 16-bit WAV file. The Add
 * functions turn seconds into sample positions, grow the buffer through Ensure and add to what is
 * already there, so voices can overlap. Levels are not limited while mixing: Normalize scales the
 * finished mix, and WriteWav clamps what still lies outside -1 to 1.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tangle::sounds {

namespace {
constexpr float TwoPi = 6.28318530718f;

void Ensure(Buffer& b, size_t n) {
    if (b.size() < n) b.resize(n, 0.f);
}

// The decay runs from t = 0, during the attack as well. An attack of 0 skips the ramp and its
// division.
float Envelope(float t, float attack, float decayPerSec) {
    float a = attack > 0 ? std::min(1.f, t / attack) : 1.f;
    return a * std::exp(-decayPerSec * t);
}
} // namespace

// Twelve semitones double the frequency: 3 gives about 523 Hz, -12 gives 220 Hz.
float NoteHz(int semitonesFromA4) {
    return 440.f * std::pow(2.f, semitonesFromA4 / 12.f);
}

Buffer Silence(float seconds) {
    return Buffer(size_t(seconds * SampleRate), 0.f);
}

void AddTone(Buffer& out, float startSec, float durationSec, float hz, float gain,
             float decayPerSec, float brightness, float attackSec) {
    size_t s0 = size_t(startSec * SampleRate);
    size_t n = size_t(durationSec * SampleRate);
    Ensure(out, s0 + n);
    for (size_t i = 0; i < n; ++i) {
        float t = float(i) / SampleRate;
        float env = Envelope(t, attackSec, decayPerSec);
        // End every tone with a short fade so nothing clicks when it stops.
        float tail = std::min(1.f, (durationSec - t) / 0.01f);
        // Brightness sets the overtones: at 0.4 the second harmonic has 0.2 of the fundamental's
        // strength and the third 0.04.
        float v = std::sin(TwoPi * hz * t) + brightness * std::sin(TwoPi * 2 * hz * t) * 0.5f +
                  brightness * brightness * std::sin(TwoPi * 3 * hz * t) * 0.25f;
        out[s0 + i] += gain * env * tail * v;
    }
}

void AddGlide(Buffer& out, float startSec, float durationSec, float hz0, float hz1, float gain,
              float attackSec) {
    size_t s0 = size_t(startSec * SampleRate);
    size_t n = size_t(durationSec * SampleRate);
    Ensure(out, s0 + n);
    float phase = 0;
    for (size_t i = 0; i < n; ++i) {
        float t = float(i) / SampleRate;
        float k = t / durationSec;
        // The pitch moves by equal ratios, so both ends must be above zero; 500 to 900 Hz passes
        // about 671 Hz halfway. Phase is summed sample by sample because sin(TwoPi * hz * t) would
        // bend the pitch wrongly while hz changes.
        float hz = hz0 * std::pow(hz1 / hz0, k);
        phase += TwoPi * hz / SampleRate;
        float env = std::min(1.f, t / attackSec) * (1.f - k) * (1.f - k);
        out[s0 + i] += gain * env * std::sin(phase);
    }
}

void AddNoise(Buffer& out, float startSec, float durationSec, float gain, float decayPerSec,
              float lowpass, float highpass, uint32_t seed) {
    size_t s0 = size_t(startSec * SampleRate);
    size_t n = size_t(durationSec * SampleRate);
    Ensure(out, s0 + n);
    float lp = 0, hpIn = 0, hp = 0;
    // Xorshift never leaves a state of zero, so seed 0 becomes 1. The same seed repeats the same
    // noise.
    uint32_t state = seed ? seed : 1;
    for (size_t i = 0; i < n; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        float white = float(state) / 4294967295.f * 2.f - 1.f;
        // A lowpass nearer 1 lets more treble through; a highpass nearer 1 keeps more of the lows.
        lp += lowpass * (white - lp);
        hp = highpass * (hp + lp - hpIn);
        hpIn = lp;
        float t = float(i) / SampleRate;
        float tail = std::min(1.f, (durationSec - t) / 0.01f);
        out[s0 + i] += gain * Envelope(t, 0.002f, decayPerSec) * tail * hp;
    }
}

void AddPad(Buffer& out, float startSec, float durationSec, float hz, float gain) {
    size_t s0 = size_t(startSec * SampleRate);
    size_t n = size_t(durationSec * SampleRate);
    Ensure(out, s0 + n);
    const float detune[3] = {0.997f, 1.f, 1.003f};
    for (size_t i = 0; i < n; ++i) {
        float t = float(i) / SampleRate;
        float env = std::min(1.f, t / 0.4f) * std::min(1.f, (durationSec - t) / 0.6f);
        float v = 0;
        for (float d : detune)
            v += std::sin(TwoPi * hz * d * t);
        v += 0.3f * std::sin(TwoPi * hz * 2 * t);
        // 3.3 is the sum of the partials' amplitudes, three at 1 and one at 0.3, so the pad stays
        // within gain.
        out[s0 + i] += gain * env * v / 3.3f;
    }
}

void Normalize(Buffer& b, float peak) {
    float m = 0;
    for (float v : b)
        m = std::max(m, std::fabs(v));
    // A silent or empty buffer has no peak to divide by and stays as it is.
    if (m <= 0) return;
    for (float& v : b)
        v *= peak / m;
}

void WrapTail(Buffer& b, float lengthSec) {
    size_t n = size_t(lengthSec * SampleRate);
    if (b.size() <= n) {
        b.resize(n, 0.f);
        return;
    }
    // The modulo lets a tail longer than the whole loop wrap around more than once.
    for (size_t i = n; i < b.size(); ++i)
        b[i % n] += b[i];
    b.resize(n);
}

bool WriteWav(const std::string& path, const Buffer& b, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    // Values are written in the machine's own byte order, and WAV is little-endian, so the host
    // must be too.
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    uint32_t dataBytes = uint32_t(b.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36.
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(SampleRate);
    u32(SampleRate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    for (float v : b) {
        // Without the clamp, a sample above 1 would wrap to a negative value in 16 bits.
        int s = int(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f));
        u16(uint16_t(int16_t(s)));
    }
    bool ok = std::fclose(f) == 0;
    if (!ok && error) *error = "cannot finish " + path;
    return ok;
}

} // namespace tangle::sounds
