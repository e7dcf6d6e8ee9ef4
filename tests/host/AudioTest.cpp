/*
 * Checks how sounds get from an AudioSource to the mixer, using a backend that only writes down
 * its calls. A play goes two ways: into the AudioSystem's own record, kept even without a backend,
 * and to the backend if one is attached. Looping clips use the single music stream and the others
 * go out as one-shots. Steps move the play position and pass on volume changes, so the expected
 * journals depend on where the tests step.
 */
#include <gtest/gtest.h>

#include "host/Log.h"
#include "host/audio/Audio.h"
#include "host/engine/Engine.h"

using namespace host;

namespace {

// Writes down every call a mixer would get, in order.
struct JournalBackend : IAudioBackend {
    std::vector<std::string> calls;
    // The pitch is written only when it differs from 1, which keeps the usual entries short.
    void PlayOneShot(const AudioClip& clip, float volume, float pitch) override {
        calls.push_back("oneshot " + clip.name + " " + Volume(volume) +
                        (pitch == 1 ? "" : " pitch " + Volume(pitch)));
    }
    void StartMusic(const AudioClip& clip, bool loop, float volume) override {
        calls.push_back("music " + clip.name + (loop ? " loop " : " once ") + Volume(volume));
    }
    void StopMusic() override { calls.push_back("stop music"); }
    void PauseMusic() override { calls.push_back("pause music"); }
    void ResumeMusic() override { calls.push_back("resume music"); }
    void SetMusicVolume(float volume) override { calls.push_back("volume " + Volume(volume)); }
    void SetPaused(bool paused) override { calls.push_back(paused ? "pause all" : "resume all"); }
    // Whole percent, with 0.5 added because the cast cuts off the fraction: 0.18 becomes 18.5 and
    // then 18. This keeps float noise out of the compared strings.
    static std::string Volume(float v) { return std::to_string(int(v * 100 + 0.5f)); }
};

// The lengths, 0.2 s and 2 s, are what the end-of-clip and wrap-around checks count on.
const AudioClip Click{"Click", 0.2f, ""};
const AudioClip Bgm{"BGM", 2.0f, ""};

struct AudioWorld {
    Engine engine;
    JournalBackend backend;
    AudioSystem& audio = AudioSystem::Of(engine);
    GameObject* manager = GameObject::Create("AudioManager");
    AudioWorld() {
        audio.SetBackend(&backend);
        backend.calls.clear(); // attaching only told the backend the pause state
    }
    // Detaches the backend while it still exists. The engine is declared first and so destroyed
    // last, and would otherwise be left holding a pointer to a dead backend.
    ~AudioWorld() { audio.SetBackend(nullptr); }
    // The clip is set after the component is added, so nothing starts by itself and each test
    // decides when to play. All sources share the one manager object.
    AudioSource* Source(const AudioClip& clip, bool loop, float volume = 1) {
        auto* s = manager->AddComponent<AudioSource>();
        s->clip = clip;
        s->loop = loop;
        s->volume = volume;
        return s;
    }
};

} // namespace

TEST(AudioSource, EveryPlayIsRecordedWithItsTimeKindAndVolume) {
    AudioWorld w;
    w.engine.RunFor(0.5f);
    auto* coins = w.Source(Click, false, 0.2f);
    coins->Play();
    // The call's volume multiplies the source's: 0.5 times 0.2 gives 0.1, journalled as 10.
    coins->PlayOneShot(Click, 0.5f);
    auto* other = w.Source(Click, false);
    other->Play(); // two in one frame overlap
    ASSERT_EQ(w.audio.Plays().size(), 3u);
    const auto& first = w.audio.Plays()[0];
    EXPECT_EQ(first.clip, "Click");
    EXPECT_NEAR(first.time, 0.5, 1e-4);
    EXPECT_FALSE(first.oneShot);
    EXPECT_FLOAT_EQ(first.volume, 0.2f);
    EXPECT_TRUE(w.audio.Plays()[1].oneShot);
    EXPECT_FLOAT_EQ(w.audio.Plays()[1].volume, 0.1f);
    EXPECT_EQ(w.audio.CountPlays("Click"), 3u);
    EXPECT_EQ(w.backend.calls, (std::vector<std::string>{"oneshot Click 20", "oneshot Click 10",
                                                         "oneshot Click 100"}));
}

TEST(AudioSource, WithoutAClipNothingPlays) {
    AudioWorld w;
    auto* s = w.manager->AddComponent<AudioSource>();
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(w.audio.Plays().empty());
}

TEST(AudioSource, AnEffectStopsAtTheEndOfItsClipInRealTime) {
    AudioWorld w;
    auto* s = w.Source(Click, false);
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    Time::SetTimeScale(0); // sound ignores the game's time scale
    // Two steps of 0.05 s bring the 0.2 s clip to its middle; the next two reach its end, where
    // the position goes back to 0.
    w.engine.RunFor(0.1f, 0.05f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time, 0.1f, 1e-5f);
    w.engine.RunFor(0.1f, 0.05f);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time, 0);
}

TEST(AudioSource, LoopingMusicDrivesTheBackendsMusicStream) {
    AudioWorld w;
    // Starts at volume 0, as a fade-in would; the stream must start all the same.
    auto* music = w.Source(Bgm, true, 0);
    music->Play();
    w.engine.RunFor(2.5f, 0.25f);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_NEAR(music->time, 0.5f, 1e-4f); // wrapped around
    music->volume = 0.18f;                 // a fade step
    w.engine.Step(0.01f);
    music->volume = 0.18f; // unchanged: nothing more is sent
    w.engine.Step(0.01f);
    // Muting sends volume 0 but leaves the volume field alone, so unmuting can send 18 again
    // without it being set anew.
    music->mute = true;
    w.engine.Step(0.01f);
    music->mute = false;
    // Pausing reaches the backend at once, while the unmuted volume waits for the next step. That
    // is why the journal has pause music before the second volume 18.
    music->Pause();
    w.engine.Step(0.5f);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(music->isPaused());
    float pausedAt = music->time;
    w.engine.Step(0.5f);
    EXPECT_EQ(music->time, pausedAt);
    music->UnPause();
    // Destroying the source stops the stream at once, with no further step.
    w.engine.Destroy(music);
    EXPECT_EQ(w.backend.calls,
              (std::vector<std::string>{"music BGM loop 0", "volume 18", "volume 0", "pause music",
                                        "volume 18", "resume music", "stop music"}));
}

TEST(AudioListener, GlobalPauseHoldsEverySoundAndReachesTheBackend) {
    AudioWorld w;
    auto* music = w.Source(Bgm, true, 0.5f);
    music->Play();
    EXPECT_FALSE(AudioListener::IsPaused());
    AudioListener::SetPause(true);
    AudioListener::SetPause(true); // once is enough
    EXPECT_TRUE(AudioListener::IsPaused());
    w.engine.RunFor(1.f);
    EXPECT_EQ(music->time, 0);       // held
    EXPECT_TRUE(music->isPlaying()); // the global pause does not stop a source
    // A one-shot during the pause is dropped by the mixer, not delayed: the journal has no Click
    // even after the pause ends.
    w.Source(Click, false)->PlayOneShot(Click);
    ASSERT_EQ(w.audio.Plays().size(), 2u);
    EXPECT_TRUE(w.audio.Plays()[1].paused); // recorded, but not sent to the mixer
    AudioListener::SetPause(false);
    w.engine.RunFor(1.f);
    EXPECT_NEAR(music->time, 1.f, 1e-3f);
    EXPECT_EQ(w.backend.calls,
              (std::vector<std::string>{"music BGM loop 50", "pause all", "resume all"}));
}

// A source starts by itself only if its clip is in place when it awakes. The template sets the
// clip while the object is being built, whereas a source added to a live object has already awoken
// by the time it gets one.
TEST(AudioSource, PlaysOnAwakeWhenItHasAClipAndStopsWhenDisabled) {
    AudioWorld w;
    w.engine.RegisterTemplate("Jingle", [](GameObject& root) {
        auto* s = root.AddComponent<AudioSource>();
        s->clip = Click;
    });
    auto* copy = w.engine.Instantiate(Template("Jingle"));
    auto* s = copy->GetComponent<AudioSource>();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(w.audio.CountPlays("Click"), 1u);
    copy->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    auto* quiet = w.manager->AddComponent<AudioSource>(); // added, then given a clip: silent
    quiet->clip = Click;
    EXPECT_FALSE(quiet->isPlaying());
    LogCapture log;
    s->Play(); // on an inactive object
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(log.Contains("AudioSource: cannot play a disabled audio source"));
}

TEST(AudioSystem, AnEngineWithoutABackendOnlyRecords) {
    Engine engine;
    auto* s = GameObject::Create("A")->AddComponent<AudioSource>();
    s->clip = Bgm;
    s->loop = true;
    s->Play();
    engine.RunFor(0.5f);
    EXPECT_EQ(AudioSystem::Of(engine).music(), s);
    JournalBackend late;
    // The new backend first hears the pause state and then gets the running music, with its loop
    // flag and its volume of 1 as 100.
    AudioSystem::Of(engine).SetBackend(&late); // a mixer that arrives later picks the music up
    EXPECT_EQ(late.calls, (std::vector<std::string>{"resume all", "music BGM loop 100"}));
    // late is declared after the engine and so destroyed before it, which is why it must be
    // detached here.
    AudioSystem::Of(engine).SetBackend(nullptr);
}
