// Two level screens in one process, each on its own engine and played in turn: the shared
// managers are kept per engine, so neither world sees the other's coins, level flow, toast or
// sounds.
#include <gtest/gtest.h>

#include "app/GameplayScene.h"
#include "app/LevelScreen.h"
#include "bus/views/TopLayerView.h"
#include "game/audio/AudioManager.h"
#include "game/audio/Toast.h"
#include "game/economy/CoinsManager.h"
#include "game/economy/ItemInventoryManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayToolConfig.h"
#include "game/flow/GameplayToolManager.h"
#include "game_flow/FlowWorld.h"
#include "host/store/Prefs.h"
#include "host/ui/text/Text.h"

using namespace tangle;
using tangle::testing::GameplayWorld;
namespace N = tangle::GameplayNames;

namespace {

// Game code reads the current engine, which a world's engine is while it steps; code driven
// from outside its frames needs it made current first.
GameplayWorld& On(GameplayWorld& w) {
    w.engine.MakeCurrent();
    return w;
}

// Each world has its own T, living in its own engine, and the static accessor follows the
// current engine.
template <class T> void ExpectOneEach(GameplayWorld& a, GameplayWorld& b, const char* what) {
    T* inA = T::Instance(a.engine);
    T* inB = T::Instance(b.engine);
    ASSERT_TRUE(inA && inB) << what;
    EXPECT_EQ(&inA->engine(), &a.engine) << what;
    EXPECT_EQ(&inB->engine(), &b.engine) << what;
    On(a);
    EXPECT_EQ(T::Instance(), inA) << what;
    On(b);
    EXPECT_EQ(T::Instance(), inB) << what;
}

// Steps both worlds a frame each in turn until both are quiet.
bool SettleInTurn(GameplayWorld& a, GameplayWorld& b, float maxSeconds = 30) {
    auto quiet = [](GameplayWorld& w) { return LevelScreen::IsQuiet(On(w).engine); };
    for (float t = 0; t < maxSeconds; t += 1.f / 60.f) {
        a.Frame();
        b.Frame();
        if (quiet(a) && quiet(b)) return true;
    }
    return false;
}

} // namespace

TEST(TwoEngines, InterleavedLevelsKeepTheirOwnCoinsFlowToastAndSounds) {
    GameplayWorld a("quick_win");
    GameplayWorld b("revive_frees");
    On(b);
    host::PlayerPrefs::SetInt(CoinsManager::CoinsKey, 2000);
    On(a).Load();
    On(b).Load();

    ExpectOneEach<GameManager>(a, b, "level flow");
    ExpectOneEach<GameplayToolManager>(a, b, "tools");
    ExpectOneEach<CoinsManager>(a, b, "coins");
    ExpectOneEach<ItemInventoryManager>(a, b, "items");
    ExpectOneEach<AudioManager>(a, b, "audio");
    ExpectOneEach<Toast>(a, b, "toast");
    EXPECT_EQ(a.Coins(), CoinsManager::StartingCoins);
    EXPECT_EQ(b.Coins(), 2000) << "b's balance comes from b's own store";
    EXPECT_EQ(a.coinsLabel->text, "$100");
    EXPECT_EQ(b.coinsLabel->text, "$2000");
    EXPECT_TRUE(a.engine.Find("Roll_1_1") && !b.engine.Find("Roll_1_1"));
    EXPECT_TRUE(b.engine.Find("Roll_3_0") && !a.engine.Find("Roll_3_0"));

    ASSERT_TRUE(On(a).Click(N::StartButton));
    ASSERT_TRUE(On(b).Click(N::StartButton));
    EXPECT_EQ(a.audio().CountPlays("Click"), 1u);
    EXPECT_EQ(b.audio().CountPlays("Click"), 1u);

    // a wins with two taps while b loses with four, a round of taps at a time.
    const int winningTaps[][2] = {{0, 1}, {1, 1}};
    for (int round = 0; round < 4; ++round) {
        if (round < 2) {
            ASSERT_TRUE(On(a).Tap(winningTaps[round][0], winningTaps[round][1]));
        }
        ASSERT_TRUE(On(b).Tap(round, 0)) << round;
        ASSERT_TRUE(SettleInTurn(a, b)) << round;
    }
    EXPECT_TRUE(a.flow().isWin);
    EXPECT_FALSE(a.flow().isRetry);
    EXPECT_TRUE(b.flow().isRetry);
    EXPECT_FALSE(b.flow().isWin);
    EXPECT_TRUE(a.Visible(N::WinPanel) && !a.Visible(N::RetryPanel));
    EXPECT_TRUE(b.Visible(N::RetryPanel) && !b.Visible(N::WinPanel));
    EXPECT_EQ(a.Coins(), 150) << "a's coin pile pays a alone";
    EXPECT_EQ(b.Coins(), 2000);
    EXPECT_GE(a.audio().CountPlays("Win"), 1u);
    EXPECT_EQ(b.audio().CountPlays("Win"), 0u);
    EXPECT_GE(b.audio().CountPlays("Retry"), 1u);
    EXPECT_EQ(a.audio().CountPlays("Retry"), 0u);

    ASSERT_TRUE(On(b).Click(N::ReviveButton));
    EXPECT_EQ(b.Coins(), 2000 - GameplayToolConfig::ReviveCost);
    EXPECT_EQ(a.Coins(), 150);

    // Toasts: the online layer's floating text in a shows on a's toast, though b's toast
    // registered as presenter later; b's refused skip shows on b's.
    On(a);
    Bus::TopLayerView::FloatingTextRaw("from a");
    On(b).flow().SkipLevel();
    EXPECT_EQ(a.LastToast(), "from a");
    EXPECT_EQ(b.LastToast(), "More Levels Coming Soon");
    EXPECT_EQ(a.audio().CountPlays("Toast"), 1u);
    EXPECT_EQ(b.audio().CountPlays("Toast"), 1u);
}
