// Sound really comes out: SDL's disk audio driver stands in for a sound card and writes the
// mixed output to a file, which must hold the clip (not silence), and nothing while paused.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "host/sdl/SdlAudio.h"

namespace fs = std::filesystem;

namespace {

// Loudest 16-bit sample in the raw output.
int Peak(const fs::path& raw) {
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> d((std::istreambuf_iterator<char>(in)), {});
    int peak = 0;
    for (size_t i = 0; i + 1 < d.size(); i += 2) {
        int v = int16_t(uint8_t(d[i]) | uint8_t(d[i + 1]) << 8);
        peak = std::max(peak, std::abs(v));
    }
    return peak;
}

// From the first to the last loud sample: how long the clip sounded, in samples.
size_t Sounding(const fs::path& raw) {
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> d((std::istreambuf_iterator<char>(in)), {});
    size_t first = 0, last = 0;
    bool any = false;
    for (size_t i = 0; i + 1 < d.size(); i += 2) {
        int v = int16_t(uint8_t(d[i]) | uint8_t(d[i + 1]) << 8);
        if (std::abs(v) < 500) continue;
        if (!any) first = i / 2;
        any = true;
        last = i / 2;
    }
    return any ? last - first + 1 : 0;
}

// The disk driver plays in real time; this waits for it (an outside device, not game time).
void Play(float seconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(int(seconds * 1000)));
}

} // namespace

TEST(SdlAudio, ClipsReachTheOutputAndThePauseSilencesThem) {
    fs::path raw =
        fs::temp_directory_path() / ("tangle-audio-" + std::to_string(getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    host::AudioClip click{"Click", 0.06f, std::string(TANGLE_ASSET_DIR) + "/Audio/Click.wav"};
    {
        host::sdl::SdlAudio audio;
        ASSERT_TRUE(audio.available()) << audio.unavailableReason();
        audio.SetPaused(true);
        audio.PlayOneShot(click, 1.f, 1.f);
        Play(0.3f);
    }
    EXPECT_EQ(Peak(raw), 0) << "a paused mixer made sound";
    {
        host::sdl::SdlAudio audio;
        ASSERT_TRUE(audio.available());
        audio.PlayOneShot(click, 1.f, 1.f);
        Play(0.3f);
    }
    EXPECT_GT(Peak(raw), 3000) << "the click did not reach the output";
    const size_t asRecorded = Sounding(raw);
    {
        host::sdl::SdlAudio audio;
        ASSERT_TRUE(audio.available());
        audio.PlayOneShot(click, 1.f, 2.f);
        Play(0.3f);
    }
    EXPECT_GT(Peak(raw), 3000) << "the pitched click did not reach the output";
    EXPECT_NEAR(double(Sounding(raw)), double(asRecorded) / 2, double(asRecorded) / 8)
        << "twice the pitch sounds half as long";
    fs::remove(raw);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
}
