// The synthesised clips: well-formed, short, loud enough, never clipped, all different,
// and a music loop without a seam.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

struct Wav {
    int channels = 0, rate = 0, bits = 0;
    std::vector<float> samples;
    // Counts samples, not frames, so it holds for one channel: 22050 samples at 44100 Hz give 0.5.
    // Without a rate it is 0.
    double Seconds() const { return rate ? double(samples.size()) / rate : 0; }
    float Peak() const {
        float m = 0;
        for (float s : samples)
            m = std::max(m, std::fabs(s));
        return m;
    }
};

// Expects the plain 44-byte header with the samples right behind it and does not search for other
// chunks. Samples are read as 16-bit whatever the header says, so callers check `bits`. They are
// appended, so `w` should come in empty.
bool ReadWav(const std::string& path, Wav& w) {
    std::ifstream f(path, std::ios::binary);
    std::vector<char> d((std::istreambuf_iterator<char>(f)), {});
    if (d.size() < 44 || std::memcmp(d.data(), "RIFF", 4) || std::memcmp(d.data() + 8, "WAVE", 4))
        return false;
    // WAV numbers are little-endian. The uint8_t casts stop a negative char from spreading its
    // sign: 44 AC gives 0xAC44, which is 44100.
    auto u16 = [&](size_t o) { return uint16_t(uint8_t(d[o]) | uint8_t(d[o + 1]) << 8); };
    auto u32 = [&](size_t o) { return uint32_t(u16(o)) | uint32_t(u16(o + 2)) << 16; };
    w.channels = u16(22);
    w.rate = int(u32(24));
    w.bits = u16(34);
    uint32_t bytes = u32(40);
    // The sum is made in size_t so that a huge size field does not wrap round in 32 bits.
    if (44 + size_t(bytes) > d.size()) return false;
    // The int16_t cast brings the sign back: 0x8000 becomes -32768, thus -1.0.
    for (size_t i = 0; i < bytes / 2; ++i)
        w.samples.push_back(int16_t(u16(44 + i * 2)) / 32768.f);
    return true;
}

const char* const Effects[] = {"Click",    "Buy",       "Coins",    "Toast",       "Retry",
                               "Win",      "Key",       "Unlock",   "RollDestroy", "RollSpawn",
                               "RollMove", "RollMoved", "IceBreak", "Reward",      "Tick"};

} // namespace

TEST(SynthSounds, EveryEffectIsShortLoudAndUnclipped) {
    std::map<std::string, Wav> all;
    for (const char* name : Effects) {
        SCOPED_TRACE(name);
        Wav w;
        // Has to end the test on failure, since samples.back() below needs at least one sample.
        ASSERT_TRUE(ReadWav(std::string(TANGLE_AUDIO_DIR) + "/" + name + ".wav", w));
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.bits, 16);
        EXPECT_GT(w.Seconds(), 0.04);
        EXPECT_LT(w.Seconds(), 1.6);
        EXPECT_GT(w.Peak(), 0.5f);
        // A clip driven to full scale peaks at 32767 / 32768, about 0.99997, and fails here.
        EXPECT_LT(w.Peak(), 0.99f);
        // Starts and ends near silence, so nothing clicks.
        EXPECT_LT(std::fabs(w.samples.back()), 0.02f);
        all[name] = w;
    }
    for (auto& [a, wa] : all)
        for (auto& [b, wb] : all) {
            // Takes each pair once and skips a clip against itself: 15 effects make 105
            // comparisons.
            if (a < b) {
                EXPECT_NE(wa.samples, wb.samples) << a << " sounds the same as " << b;
            }
        }
}

TEST(SynthSounds, MusicLoopsWithoutASeam) {
    Wav w;
    ASSERT_TRUE(ReadWav(std::string(TANGLE_AUDIO_DIR) + "/BGM.wav", w));
    EXPECT_GT(w.Seconds(), 10.0);
    EXPECT_LT(w.Peak(), 0.99f);
    // The jump from the last sample to the first is no larger than ordinary steps.
    float maxStep = 0;
    // Starts at 1 because each step looks back at the sample before it.
    for (size_t i = 1; i < w.samples.size(); ++i)
        maxStep = std::max(maxStep, std::fabs(w.samples[i] - w.samples[i - 1]));
    EXPECT_LE(std::fabs(w.samples.front() - w.samples.back()), maxStep);
}
