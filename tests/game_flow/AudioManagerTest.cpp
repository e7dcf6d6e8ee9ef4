/*
 * Runs AudioManager inside a simulated engine and checks the music fades, the stored on/off
 * switch, effect playback and the merging of a second manager. Each test builds an AudioWorld,
 * prepares stored settings, time scale or assets where it needs them, and only then brings the
 * manager up, because start-up acts on that state. Time moves only when the test runs or steps the
 * engine, so a fade can be sampled midway and again after its end. Results are read from the music
 * source, the log of plays, the preferences and the collected progress notices.
 */
#include <gtest/gtest.h>

#include "game/audio/AudioManager.h"
#include "game/save/Progress.h"
#include "host/Log.h"
#include "host/audio/Audio.h"
#include "host/device/Device.h"
#include "host/engine/Engine.h"
#include "host/store/Prefs.h"

using tangle::AudioManager;

namespace {

// The half-second default length also serves as a mark: a clip made with another length but the
// same name can be told apart from it later.
std::shared_ptr<host::AudioClip> Clip(const std::string& name, float length = 0.5f) {
    return std::make_shared<host::AudioClip>(host::AudioClip{name, length, ""});
}

// The subscription captures this, so a world has to stay where it was built. It is made before the
// manager exists, so notices sent during the manager's start-up would be collected too.
struct AudioWorld {
    AudioWorld() {
        tangle::Progress::Of(engine).Subscribe(
            [this](const tangle::ProgressChanged& change) { notices.emplace_back(change.Text()); });
    }
    host::Engine engine;
    host::LogCapture log;
    std::vector<std::string> notices; // the progress notices, by reason

    // The first call brings the manager up, so whatever must affect its start has to be set before
    // it.
    AudioManager& Manager() { return AudioManager::EnsureInstanceExists(); }
    host::AudioSource& Music() { return *Manager().backgroundMusicSource; }
    host::AudioSystem& System() { return host::AudioSystem::Of(engine); }
    void Run(float seconds) { engine.RunFor(seconds); }
};

} // namespace

TEST(AudioManager, StartsTheMusicAndFadesItUpOverThreeQuartersOfASecond) {
    AudioWorld w;
    auto& manager = w.Manager();
    ASSERT_TRUE(manager.IsAudioEnabled());
    ASSERT_TRUE(w.Music().clip) << "the music clip comes from Audio/BGM";
    EXPECT_EQ(w.Music().clip->name, "BGM");
    EXPECT_TRUE(w.Music().loop);
    EXPECT_TRUE(w.Music().isPlaying());
    EXPECT_FLOAT_EQ(w.Music().volume, 0.f);
    // An even fade stands at 0.18 * 0.4 / 0.75 = 0.096 here, so the bounds catch both a jump to
    // full volume and a fade that has not begun.
    w.Run(0.4f);
    EXPECT_GT(w.Music().volume, 0.05f);
    EXPECT_LT(w.Music().volume, 0.15f);
    w.Run(0.4f);
    EXPECT_FLOAT_EQ(w.Music().volume, 0.18f);
    EXPECT_FALSE(host::AudioListener::IsPaused());
    EXPECT_FALSE(manager.audioClips.empty()) << "effects are loaded from the Audio folder";
}

TEST(AudioManager, StoredSwitchOffStartsSilentAndPlaysNothing) {
    AudioWorld w;
    // Stored before the manager is brought up, since the switch is read as it starts.
    host::PlayerPrefs::SetInt("AudioEnabled", 0);
    auto& manager = w.Manager();
    EXPECT_FALSE(manager.IsAudioEnabled());
    EXPECT_FLOAT_EQ(w.Music().volume, 0.f);
    EXPECT_FALSE(w.Music().isPlaying());
    EXPECT_TRUE(host::AudioListener::IsPaused());
    w.System().ClearPlays();
    manager.Play("Click");
    w.Run(0.1f);
    EXPECT_EQ(w.System().CountPlays("Click"), 0u);
}

TEST(AudioManager, SwitchingOffPausesAtOnceThenFadesTheMusicOutAndOnFadesBackIn) {
    AudioWorld w;
    auto& manager = w.Manager();
    // One second outlasts the 0.75 s fade-in, so the fade-out below starts from the full 0.18.
    w.Run(1.f);
    manager.SetAudioEnabled(false);
    EXPECT_TRUE(host::AudioListener::IsPaused());
    EXPECT_EQ(host::PlayerPrefs::GetInt("AudioEnabled", -1), 0);
    // The listener is paused already, yet the source itself keeps playing until the fade ends: 0.4
    // s is inside the 0.75 s fade, 0.8 s is past it.
    w.Run(0.4f);
    EXPECT_GT(w.Music().volume, 0.f);
    EXPECT_TRUE(w.Music().isPlaying());
    w.Run(0.4f);
    EXPECT_FLOAT_EQ(w.Music().volume, 0.f);
    EXPECT_FALSE(w.Music().isPlaying()) << "paused at the end of the fade";

    manager.SetAudioEnabled(true);
    EXPECT_FALSE(host::AudioListener::IsPaused());
    EXPECT_TRUE(w.Music().isPlaying());
    w.Run(0.8f);
    EXPECT_FLOAT_EQ(w.Music().volume, 0.18f);
    EXPECT_EQ(host::PlayerPrefs::GetInt("AudioEnabled", -1), 1);
    EXPECT_EQ(w.notices, (std::vector<std::string>{"sound_changed", "sound_changed"}))
        << "the switch travels with the cloud copy";
}

TEST(AudioManager, SwitchingToTheCurrentStateWritesNothing) {
    AudioWorld w;
    // The switch is on by default without a stored key, so a missing key afterwards proves that
    // nothing was written, not even the same value.
    w.Manager().SetAudioEnabled(true);
    EXPECT_FALSE(host::PlayerPrefs::HasKey("AudioEnabled"));
    EXPECT_TRUE(w.notices.empty());
}

TEST(AudioManager, EffectsOverlapAndCoinsPlayQuietly) {
    AudioWorld w;
    auto& manager = w.Manager();
    w.System().ClearPlays();
    manager.Play("Click");
    manager.Play("Click");
    manager.Play("Coins");
    ASSERT_EQ(w.System().CountPlays("Click"), 2u);
    // Counted while the three effects are still playing. Other components are in the number too,
    // so the test asks only for a drop, not for an exact count.
    size_t players = manager.gameObject()->components().size();
    for (const auto& play : w.System().Plays())
        EXPECT_FLOAT_EQ(play.volume, play.clip == "Coins" ? 0.2f : 1.f) << play.clip;
    w.Run(3.f);
    EXPECT_LT(manager.gameObject()->components().size(), players)
        << "a one-shot player goes when its clip has played";
}

TEST(AudioManager, UnknownClipOnlyWarns) {
    AudioWorld w;
    w.Manager().Play("click");
    EXPECT_TRUE(w.log.Contains("Clip not found: click")) << "names are case-sensitive";
}

TEST(AudioManager, MissingMusicClipWarnsAndEffectsStillPlay) {
    AudioWorld w;
    // The root must change before the manager is added, because the music clip is looked up as the
    // component starts.
    w.engine.SetAssetRoot(std::filesystem::temp_directory_path() / "tangle-no-assets");
    auto* object = host::GameObject::Create("AudioManager");
    auto* manager = object->AddComponent<AudioManager>();
    EXPECT_TRUE(w.log.Contains("Background music clip not found at Resources/Audio/BGM"));
    manager->audioClips = {Clip("Click")};
    manager->Play("Click");
    EXPECT_EQ(w.System().CountPlays("Click"), 1u);
}

TEST(AudioManager, SecondManagerContributesOnlyNewClipsAndDisappears) {
    AudioWorld w;
    auto& manager = w.Manager();
    // The null entry holds index 1 on purpose: the merge must neither stumble over it nor remove
    // it.
    manager.audioClips = {Clip("Click"), nullptr, Clip("Win")};
    auto* extra = host::GameObject::Create("SceneAudio");
    host::Ref<host::GameObject> extraRef(extra);
    // Kept inactive so that the second manager's start-up waits until its clip list is filled;
    // activating it is what sets off the merge.
    extra->SetActive(false);
    auto* second = extra->AddComponent<AudioManager>();
    // Of these three entries Win is already known by name and the null is skipped, so only Fanfare
    // is appended: 3 + 1 = 4 entries.
    second->audioClips = {Clip("Win", 9.f), Clip("Fanfare"), nullptr};
    extra->SetActive(true);
    w.Run(0.1f);
    EXPECT_FALSE(extraRef);
    ASSERT_EQ(manager.audioClips.size(), 4u);
    EXPECT_EQ(manager.audioClips[1], nullptr) << "the instance's list is kept whole";
    EXPECT_FLOAT_EQ(manager.audioClips[2]->length, 0.5f) << "the existing Win is kept";
    EXPECT_EQ(manager.audioClips[3]->name, "Fanfare");
}

TEST(AudioManager, FocusLossAndReturnReverseTheFadeFromTheCurrentVolume) {
    AudioWorld w;
    w.Manager();
    w.Run(1.f);
    auto& device = host::Device::Of(w.engine);
    device.SendFocus(false);
    // Shorter than the fade, so the volume is caught on its way down.
    w.Run(0.3f);
    float lowered = w.Music().volume;
    EXPECT_LT(lowered, 0.18f);
    EXPECT_GT(lowered, 0.f);
    device.SendFocus(true);
    // A single frame, because a fade restarted from silence would show up as a drop right here.
    w.engine.Step(1 / 60.f);
    EXPECT_GE(w.Music().volume, lowered) << "no jump: the new fade starts where the old one was";
    w.Run(0.8f);
    EXPECT_FLOAT_EQ(w.Music().volume, 0.18f);
    EXPECT_TRUE(w.Music().isPlaying());

    // The pause signal is given the full fade time in both directions, so the music really stops
    // and has to be started again.
    device.SendPause(true);
    w.Run(0.8f);
    EXPECT_FALSE(w.Music().isPlaying());
    device.SendPause(false);
    w.Run(0.8f);
    EXPECT_TRUE(w.Music().isPlaying());
    EXPECT_FLOAT_EQ(w.Music().volume, 0.18f);
}

TEST(AudioManager, FadesIgnoreTheGameTimeScale) {
    AudioWorld w;
    // Set before the manager starts, so the whole fade-in runs with game time standing still; a
    // fade on scaled time would stay at 0.
    w.engine.Time().timeScale = 0;
    w.Manager();
    w.Run(0.8f);
    EXPECT_FLOAT_EQ(w.Music().volume, 0.18f);
}
