// The level screen's hints on the virtual clock: the first level's hand until the first taken
// tap, the pulse after a quiet spell until a tap follows it, each remembered in the store file.
#include <gtest/gtest.h>

#include "app/GameplayScene.h"
#include "app/effects/TapHints.h"
#include "game/board/effects/RollPulse.h"
#include "game/board/rolls/Roll.h"
#include "game/flow/GameManager.h"
#include "game_flow/FlowWorld.h"
#include "host/TempDir.h"
#include "host/store/Prefs.h"

using namespace tangle;
using tangle::testing::Fixture;
using tangle::testing::GameplayWorld;

namespace {

// A game screen on a preference file of its own, started.
struct HintWorld {
    GameplayWorld world;
    // The level list holds levelIndex + 1 copies of one fixture, so the index is valid and the
    // board is the same whichever level is played. Index 3 gives four copies.
    explicit HintWorld(const std::filesystem::path& prefs, int levelIndex = 0,
                       const char* fixture = "frozen")
        : world(std::vector<LevelFile>(size_t(levelIndex + 1), Fixture(fixture)), levelIndex) {
        std::string error;
        // The store is put in place and the level key written before Begin, so the screen starts
        // with this file's remembered hints and this level.
        host::PlayerPrefs::Use(world.engine, host::PreferenceStore::OpenFile(prefs, &error));
        EXPECT_EQ(error, "");
        host::PlayerPrefs::SetInt(GameManager::LevelKey, levelIndex);
        world.Begin();
        world.Frame();
    }
    TapHints& hints() { return *world.engine.FindObjectOfType<TapHints>(); }
    // The default 0 makes a key that was never written read the same as one stored as 0.
    int Stored(const char* key) { return host::PlayerPrefs::Store().GetInt(key, 0); }
    void Run(float seconds) { world.engine.RunFor(seconds); }
};

// Goes through three worlds on one preference file: the start panel still up, the level being
// played, and a later start. The inner scopes end each world before the next one opens the file.
TEST(TapHints, TheFirstLevelsHandPointsAtARollThatCanGoUntilTheFirstTakenTap) {
    testing_support::TempDir dir;
    const auto prefs = dir / "prefs.db";
    {
        GameplayWorld before({Fixture("frozen")});
        std::string error;
        host::PlayerPrefs::Use(before.engine, host::PreferenceStore::OpenFile(prefs, &error));
        before.Load();
        before.Frame();
        EXPECT_FALSE(before.engine.FindObjectOfType<TapHints>()->HandShown())
            << "not over the start panel";
    }
    {
        HintWorld w(prefs);
        ASSERT_TRUE(w.hints().HandShown());
        Roll* target = w.hints().HandTarget();
        ASSERT_NE(target, nullptr);
        EXPECT_TRUE(target->isMovable);
        EXPECT_FALSE(target->isFrozen) << "a roll a tap would send away";
        // A refused tap (the frozen roll) is not the tap the hand asks for.
        EXPECT_FALSE(w.world.Tap(0, 2));
        w.world.Frame();
        EXPECT_TRUE(w.hints().HandShown());
        EXPECT_EQ(w.Stored(TapHints::HandUsedKey), 0);
        // Waiting does not make it go, nor does the pulse join it.
        w.Run(TapHints::IdleSeconds + 1);
        EXPECT_TRUE(w.hints().HandShown());
        EXPECT_EQ(w.hints().Pulses(), 0);

        const std::string cell = target->gameObject()->name();
        // The cell is read from the object's name, whose characters 5 and 7 are taken as the two
        // coordinates. This works for single digits, and a change in how rolls are named breaks
        // it.
        ASSERT_TRUE(w.world.Tap(cell[5] - '0', cell[7] - '0'));
        w.world.Frame();
        EXPECT_FALSE(w.hints().HandShown());
        EXPECT_EQ(w.Stored(TapHints::HandUsedKey), 1);
    }
    HintWorld again(prefs);
    EXPECT_FALSE(again.hints().HandShown()) << "remembered in the store file";
}

// HintWorld is not used here because it runs a frame after the start, and the point is a tap that
// comes before that frame.
TEST(TapHints, ATapBeforeTheHandHadAFrameStillCounts) {
    testing_support::TempDir dir;
    GameplayWorld w({Fixture("frozen")});
    std::string error;
    host::PlayerPrefs::Use(w.engine, host::PreferenceStore::OpenFile(dir / "prefs.db", &error));
    host::PlayerPrefs::SetInt(GameManager::LevelKey, 0);
    w.Load();
    ASSERT_TRUE(w.Click(GameplayNames::StartButton));
    ASSERT_TRUE(w.Tap(1, 2)); // in the same frame as the start
    w.Frame(3);
    auto* hints = w.engine.FindObjectOfType<TapHints>();
    EXPECT_FALSE(hints->HandShown());
    EXPECT_EQ(host::PlayerPrefs::GetInt(TapHints::HandUsedKey, 0), 1);
}

TEST(TapHints, LaterLevelsShowNoHand) {
    testing_support::TempDir dir;
    HintWorld w(dir / "prefs.db", 3);
    w.Run(1);
    EXPECT_FALSE(w.hints().HandShown());
}

// The waits are measured from IdleSeconds. Two waits of 0.2 short of it give no pulse because the
// tap between them restarts the count, and 0.4 more then passes the limit by 0.2.
TEST(TapHints, AQuietSpellPulsesARollOnceUntilATapFollowsAPulse) {
    testing_support::TempDir dir;
    const auto prefs = dir / "prefs.db";
    {
        HintWorld w(prefs, 2);
        w.Run(TapHints::IdleSeconds - 0.2f);
        EXPECT_EQ(w.hints().Pulses(), 0);
        // A tap, even one refused, starts the quiet spell over.
        EXPECT_FALSE(w.world.Tap(0, 2));
        w.Run(TapHints::IdleSeconds - 0.2f);
        EXPECT_EQ(w.hints().Pulses(), 0);
        w.Run(0.4f);
        ASSERT_EQ(w.hints().Pulses(), 1);
        int pulsing = 0;
        // Looks at the rolls themselves, since the counter alone would not show that one roll
        // moves and that a tap could send it away.
        for (Roll* roll : w.world.engine.FindObjectsOfType<Roll>())
            if (auto* pulse = roll->GetComponent<RollPulse>(); pulse && pulse->Running()) {
                ++pulsing;
                EXPECT_TRUE(roll->isMovable && !roll->isFrozen) << roll->gameObject()->name();
            }
        EXPECT_EQ(pulsing, 1);
        // Once: the next pulse waits for another quiet spell.
        w.Run(RollPulse::Duration + 0.1f);
        EXPECT_EQ(w.hints().Pulses(), 1);
        w.Run(TapHints::IdleSeconds);
        EXPECT_EQ(w.hints().Pulses(), 2) << "not used yet: shown again";
        EXPECT_EQ(w.Stored(TapHints::PulseUsedKey), 0);
        ASSERT_TRUE(w.world.Tap(1, 2));
        // Read straight after the tap with no frame in between, so the tap itself must write the
        // key. The refused tap earlier came before a pulse and left it at 0.
        EXPECT_EQ(w.Stored(TapHints::PulseUsedKey), 1);
    }
    HintWorld again(prefs, 2);
    // Twice the idle time would be enough for a pulse if the stored key were not respected.
    again.Run(TapHints::IdleSeconds * 2);
    EXPECT_EQ(again.hints().Pulses(), 0) << "remembered in the store file";
}

TEST(TapHints, APulseGrowsTheRollsPartsAndPutsThemBackExactly) {
    testing_support::TempDir dir;
    HintWorld w(dir / "prefs.db", 1);
    Roll* roll = nullptr;
    for (Roll* r : w.world.engine.FindObjectsOfType<Roll>())
        if (r->isMovable && !r->isFrozen) roll = r;
    ASSERT_NE(roll, nullptr);
    std::vector<std::pair<host::Transform*, host::Vec3>> scales;
    // The sizes are noted before the pulse starts, because they are what the parts must return to,
    // compared exactly at the end.
    for (host::Transform* part : roll->transform()->children())
        scales.emplace_back(part, part->localScale());
    const host::Vec3 rootScale = roll->transform()->localScale();
    RollPulse::Play(*roll);
    // A third of the way in, the first part must be more than a tenth taller than before. The run
    // after it goes past the end of the pulse, when the old sizes must be back.
    w.Run(RollPulse::Duration / 3);
    EXPECT_GT(scales.front().first->localScale().y, scales.front().second.y * 1.1f);
    EXPECT_EQ(roll->transform()->localScale(), rootScale) << "the roll itself is never scaled";
    w.Run(RollPulse::Duration);
    for (auto& [part, scale] : scales)
        EXPECT_EQ(part->localScale(), scale) << part->gameObject()->name();
}

} // namespace
