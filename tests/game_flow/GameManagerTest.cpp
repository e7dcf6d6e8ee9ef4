/*
 * Plays fixture levels through the gameplay world and checks what the level flow does on start,
 * win, loss, skip, revive, reset and the developer keys. Most tests set preferences first, begin
 * the level, act through buttons, taps or direct calls, and then compare panels, coins, the stored
 * level and the recorded save marks. Level indices count from zero while the texts count from one.
 * Preferences have to be set before the level loads, since the screen takes its balance and level
 * from them. After an action that loads a scene, the tests wait for the new screen before reading
 * it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/GameplayScene.h"
#include "app/LevelScreen.h"
#include "app/Scenes.h"
#include "app/shop/CoinShopScreen.h"
#include "game/board/construction/LevelSpawner.h"
#include "game/board/rolls/Roll.h"
#include "game/board/rolls/RollsManager.h"
#include "game/economy/CoinsManager.h"
#include "game/flow/DeveloperKeys.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayToolManager.h"
#include "game_flow/FlowWorld.h"
#include "host/TempDir.h"
#include "host/objects/UserData.h"
#include "host/store/Prefs.h"
#include "host/ui/text/Text.h"

using namespace tangle;
using tangle::testing::Fixture;
using tangle::testing::GameplayWorld;

namespace N = tangle::GameplayNames;

namespace {

// The preference that a reset and the P key must leave in place. The tests compare its value as a
// whole string, so even a rewritten but equivalent JSON text would fail them.
const char* const OrderCacheKey = "google_sdk_order_cache";
const char* const OrdersInFlight = R"({"createdOrders":[{"orderNo":"T1"}],"pendingPurchases":[]})";

bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Expects a started quick_win level. Settling after the second tap runs past the win delay, so the
// win panel is already open on return.
void PlayToWin(GameplayWorld& w) {
    ASSERT_TRUE(w.Tap(0, 1));
    w.Settle();
    ASSERT_TRUE(w.Tap(1, 1));
    w.Settle();
}

// Fills the four containers with the first row's rolls.
void PlayToLoss(GameplayWorld& w) {
    // Settling between taps lets each roll reach its container before the next one leaves the
    // board; the loss is decided by the end of the fourth round.
    for (int x = 0; x < 4; ++x) {
        ASSERT_TRUE(w.Tap(x, 0)) << x;
        w.Settle();
    }
}

} // namespace

// With nothing stored but level index 0, the texts read Level 1. Before the start a tap is refused
// and the tools are hidden; pressing Start turns both around.
TEST(GameManager, FreshInstallShowsLevelOneReadyToStart) {
    GameplayWorld w("quick_win");
    w.Load();
    EXPECT_EQ(w.flow().levelNo, 0);
    EXPECT_EQ(w.flow().levelText->text, "Level 1");
    EXPECT_EQ(w.flow().startLevelButtonText->text, "LEVEL 1");
    EXPECT_EQ(w.flow().skipLevelCoinAmount, 1500);
    EXPECT_TRUE(w.Visible(N::StartPanel));
    EXPECT_FALSE(w.Visible(N::ReloadButton));
    EXPECT_FALSE(w.Visible(N::ShuffleButton));
    EXPECT_FALSE(w.Tap(0, 1)) << "rolls wait for the start";
    EXPECT_EQ(w.engine.Time().targetFrameRate, 60);

    ASSERT_TRUE(w.Click(N::StartButton));
    EXPECT_TRUE(w.flow().gameStarted);
    EXPECT_FALSE(w.Visible(N::StartPanel));
    EXPECT_TRUE(w.Visible(N::ReloadButton));
    EXPECT_TRUE(w.Visible(N::ShuffleButton));
    EXPECT_TRUE(w.Visible(N::ForceCollectButton));
    // Only the start button has been clicked, so the refused tap on the roll must not have played
    // this sound.
    EXPECT_EQ(w.audio().CountPlays("Click"), 1u);
}

TEST(GameManager, WinningShowsTheWinPanelAndPaysTheCoinPile) {
    GameplayWorld w("quick_win");
    w.Begin();
    PlayToWin(w);
    EXPECT_TRUE(w.flow().isWin);
    EXPECT_TRUE(w.Visible(N::WinPanel));
    // The panel pops in from a smaller scale, so a scale of 1 shows that the animation has
    // finished.
    EXPECT_FLOAT_EQ(w.engine.FindIncludingInactive(N::WinPanel)->transform()->localScale().x, 1.f);
    EXPECT_GE(w.audio().CountPlays("Win"), 1u);
    EXPECT_FALSE(w.Visible(N::ShuffleButton)) << "tools go with the win";
    // A new player starts with 100 coins, and 100 + 50 gives 150.
    EXPECT_EQ(w.Coins(), 150) << "the coin pile pays 50";
    EXPECT_EQ(w.RollCount(), 0);
}

// Calls Win directly on a board that still has rolls, so that the delay is measured from a known
// moment. The two checks fall 0.05 seconds before and 0.05 seconds after it ends.
TEST(GameManager, WinReportWaitsTheWinDelayBeforeThePanel) {
    GameplayWorld w("quick_win");
    w.Begin();
    w.flow().Win();
    w.engine.RunFor(GameManager::WinDelay - 0.05f);
    EXPECT_FALSE(w.Visible(N::WinPanel));
    w.engine.RunFor(0.1f);
    EXPECT_TRUE(w.Visible(N::WinPanel));
}

// Four rolls tapped at once wait on one column of twelve holders: after the last tap the whole
// payout is still to come, and no tap can change it.
TEST(GameManager, AfterALongPayoutTheWinPanelOpensWithinTwoSecondsOfTheLastTap) {
    // One engine step, allowed as slack below because events are seen only at frame boundaries.
    constexpr float Frame = 1.f / 60;
    GameplayWorld w("long_payout");
    w.Begin();
    // No settling between these taps: all four rolls must be waiting together for the payout to
    // pile up after the last one.
    for (int x = 0; x < 4; ++x)
        ASSERT_TRUE(w.Tap(x, 0)) << x;
    const double lastTap = w.engine.Time().time;
    ASSERT_TRUE(w.engine.RunUntil([&] { return w.RollCount() == 0; }, 10));
    const double lastRollGone = w.engine.Time().time;
    EXPECT_GE(lastRollGone - lastTap, 1.0) << "twelve holders in a row pay after the last tap";
    EXPECT_FALSE(w.Visible(N::WinPanel)) << "the last rope is seen to land";
    ASSERT_TRUE(w.engine.RunUntil([&] { return w.Visible(N::WinPanel); }, 10));
    const double panel = w.engine.Time().time;
    EXPECT_LE(panel - lastTap, 2.0);
    // The lower bound keeps the pause after the last roll, while the check above caps the whole
    // wait. Lengthening the payout or the delay can break the two-second limit.
    EXPECT_GE(panel - lastRollGone, GameManager::WinDelay - Frame) << "a pause to see it go";
}

// Follows one win across a scene load: index 0 becomes 1 in the preferences as soon as Next is
// clicked, and the new screen then shows it as Level 2 with the balance carried over.
TEST(GameManager, NextStoresTheFollowingLevelMarksTheSaveAndRebuildsTheScreen) {
    GameplayWorld w({Fixture("quick_win"), Fixture("quick_loss")});
    w.Begin();
    PlayToWin(w);
    ASSERT_TRUE(w.Click(N::NextButton));
    EXPECT_EQ(host::PlayerPrefs::GetInt("Level"), 1);
    EXPECT_TRUE(Contains(w.facade.Dirty(), "level_completed"));
    w.WaitForNewScreen();
    EXPECT_EQ(w.flow().levelNo, 1);
    EXPECT_EQ(w.flow().levelText->text, "Level 2");
    // Rolls are named by their cell, and this one is in the second fixture only, as the skip test
    // below also relies on.
    EXPECT_TRUE(w.engine.Find("Roll_3_0")) << "the second level is on the board";
    EXPECT_EQ(w.Coins(), 150) << "the balance survives the scene change";
    EXPECT_EQ(CoinsManager::Instance()->collectedCoinsText->text, "$150")
        << "the new screen's label shows the balance";
}

namespace {

// Wins the first level and runs until the win is decided (the panel comes a second later).
void WinTheLevel(GameplayWorld& w) {
    ASSERT_TRUE(w.Tap(0, 1));
    w.Settle();
    ASSERT_TRUE(w.Tap(1, 1));
    // Stops as soon as the win is decided instead of settling, so that a caller can still act in
    // the gap before the panel opens.
    ASSERT_TRUE(w.engine.RunUntil([&w] { return w.flow().isWin; }, 10.f));
}

void UntilTheWinPanel(GameplayWorld& w) {
    ASSERT_TRUE(w.engine.RunUntil([&w] { return w.Visible(N::WinPanel); }, 3.f));
}

} // namespace

// What the player does once the level is won, until the program closes.
TEST(GameManager, AWinIsKeptInFullWhateverThePlayerPressesAndWhenTheWindowCloses) {
    // Each case wins level 0 in one world, does something different, and destroys that world. A
    // second world on the same directory must then come back at level 1 with 150 coins: less means
    // a lost reward, more means one paid twice.
    struct Case {
        const char* what;
        std::function<void(GameplayWorld&)> act;
    };
    const Case cases[] = {
        {"the window closes before the panel", [](GameplayWorld&) {}},
        {"the window closes on the win panel",
         [](GameplayWorld& w) {
             UntilTheWinPanel(w);
             w.engine.RunFor(0.4f);
         }},
        {"Next as soon as the panel pops",
         [](GameplayWorld& w) {
             UntilTheWinPanel(w);
             ASSERT_TRUE(w.Click(N::NextButton));
             w.WaitForNewScreen();
             EXPECT_EQ(w.Coins(), 150);
             EXPECT_EQ(CoinsManager::Instance()->collectedCoinsText->text, "$150");
         }},
        {"reload before the panel",
         [](GameplayWorld& w) {
             ASSERT_TRUE(w.Click(N::ReloadButton));
             w.WaitForNewScreen();
             w.Settle();
             EXPECT_EQ(w.flow().levelNo, 1) << "the won level is not played again";
             EXPECT_EQ(w.Coins(), 150);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared outside the inner block so that the saved files outlive the first world and can
        // be read by the second.
        testing_support::TempDir dir;
        {
            // The end of this block destroys the world and so plays the part of closing the
            // window. No test step saves anything explicitly before that.
            GameplayWorld w({Fixture("quick_win"), Fixture("quick_loss")});
            ASSERT_TRUE(host::UseUserStorage(w.engine, dir.path()));
            w.Begin();
            // Drops the marks made while loading, because the comparison after the win expects
            // exactly two, in order: the level first, then the coins.
            w.facade.Clear();
            WinTheLevel(w);
            EXPECT_EQ(w.Coins(), 150) << "credited at the win";
            EXPECT_EQ(host::PlayerPrefs::GetInt("Level"), 1) << "stored at the win";
            EXPECT_EQ(w.facade.Dirty(),
                      (std::vector<std::string>{"level_completed", "coins_added"}));
            c.act(w);
        }
        GameplayWorld again({Fixture("quick_win"), Fixture("quick_loss")});
        // The constructor has just stored level 0 again. Switching to the directory's store after
        // it, and before Load, is what lets the first run's level 1 be read.
        ASSERT_TRUE(host::UseUserStorage(again.engine, dir.path()));
        again.Load();
        again.Settle();
        EXPECT_EQ(again.flow().levelNo, 1) << "the next level comes back";
        EXPECT_EQ(again.Coins(), 150) << "paid once, in full";
        EXPECT_EQ(again.coinsLabel->text, "$150");
    }
}

// With 840 levels the last index is 839. Winning there leaves the stored index at 839 and the
// balance at 100, so the usual 50 coins are not credited, not even silently.
TEST(GameManager, WinningTheLastLevelKeepsItForPlayingAgainAndPaysNothingUnshown) {
    GameplayWorld w(std::vector<LevelFile>(840, Fixture("quick_win")), 839);
    w.Begin();
    WinTheLevel(w);
    w.Settle();
    EXPECT_TRUE(w.Visible(N::ComingSoonPanel));
    EXPECT_EQ(host::PlayerPrefs::GetInt("Level"), 839) << "there is no level after it";
    EXPECT_EQ(w.Coins(), 100) << "the coming-soon panel shows no reward";
    ASSERT_TRUE(w.Click("PlayAgainButton"));
    w.WaitForNewScreen();
    EXPECT_EQ(w.flow().levelNo, 839);
    EXPECT_GT(w.RollCount(), 0);
}

// Uses a fixture in which a revive can help, since the revive button is offered only then.
TEST(GameManager, LosingShowsTheRetryPanelAndTheReviveButton) {
    GameplayWorld w("revive_frees");
    w.Begin();
    PlayToLoss(w);
    EXPECT_TRUE(w.flow().isRetry);
    EXPECT_TRUE(w.flow().hasGameFailed);
    EXPECT_TRUE(w.Visible(N::RetryPanel));
    EXPECT_TRUE(w.Visible(N::ReviveButton));
    EXPECT_FALSE(w.Visible(N::ShuffleButton));
    EXPECT_GE(w.audio().CountPlays("Retry"), 1u);
}

// The first outcome stands. Each block reaches one outcome by play and then calls the other
// directly, settling afterwards so that a delayed panel would have had time to appear.
TEST(GameManager, OutcomesAfterTheOtherAreIgnored) {
    {
        GameplayWorld w("quick_loss");
        w.Begin();
        PlayToLoss(w);
        w.flow().Win();
        w.Settle();
        EXPECT_FALSE(w.flow().isWin) << "a win after a loss needs a running revive";
        EXPECT_FALSE(w.Visible(N::WinPanel));
    }
    {
        GameplayWorld w("quick_win");
        w.Begin();
        PlayToWin(w);
        w.flow().Retry();
        w.Settle();
        EXPECT_FALSE(w.flow().isRetry);
        EXPECT_FALSE(w.Visible(N::RetryPanel));
    }
}

// Checks both sides of the boundary: index 838 still has a level after it and gets the win panel,
// while 839 gets the other one. Win is called without pressing Start, so it does not depend on a
// started game.
TEST(GameManager, LastLevelsShowComingSoonInsteadOfTheWinPanel) {
    struct Case {
        int level;
        const char* panel;
        const char* other;
    };
    for (const Case& c :
         {Case{838, N::WinPanel, N::ComingSoonPanel}, Case{839, N::ComingSoonPanel, N::WinPanel}}) {
        GameplayWorld w(std::vector<LevelFile>(840, Fixture("quick_win")), c.level);
        w.Load();
        w.flow().Win();
        w.Settle();
        EXPECT_TRUE(w.Visible(c.panel)) << c.level;
        EXPECT_FALSE(w.Visible(c.other)) << c.level;
    }
}

// The price is 1500, so a balance of 1500 must pass and end at 0. Unlike Next, a skip swaps the
// board within the same screen, which is why no wait for a new screen follows.
TEST(GameManager, SkipWithExactlyThePriceRebuildsTheNextLevelInPlace) {
    GameplayWorld w({Fixture("quick_loss"), Fixture("quick_win")});
    host::PlayerPrefs::SetInt("CoinsAmount", 1500);
    w.Begin();
    // Takes a roll off the board first, so that the skip has to replace a level already in play.
    ASSERT_TRUE(w.Tap(0, 0));
    w.Settle();
    w.audio().ClearPlays();
    w.facade.Clear();
    // The reference turns false once its object is gone, which is how the test can tell a rebuild
    // in place from a scene load.
    host::Ref<GameManager> before(&w.flow());

    w.flow().SkipLevel();
    EXPECT_EQ(w.Coins(), 0);
    EXPECT_EQ(w.flow().levelNo, 1);
    EXPECT_EQ(host::PlayerPrefs::GetInt("Level"), 1);
    EXPECT_EQ(w.facade.Dirty(), (std::vector<std::string>{"coins_spent", "level_skipped"}));
    EXPECT_EQ(w.LastToast(), "Level Skipped");
    EXPECT_EQ(w.audio().CountPlays("Buy"), 1u);
    EXPECT_FALSE(w.flow().gameStarted);
    EXPECT_TRUE(w.Visible(N::StartPanel));
    EXPECT_FALSE(w.Visible(N::ReloadButton));
    EXPECT_FALSE(w.Visible(N::ShuffleButton));
    EXPECT_EQ(w.flow().levelText->text, "Level 2");
    // Panels, texts and coins must change within the call itself; the board's objects are looked
    // up one frame later.
    w.Frame();
    EXPECT_TRUE(before) << "no scene load: the same level flow goes on";
    EXPECT_TRUE(w.engine.Find("Roll_1_1"));
    EXPECT_FALSE(w.engine.Find("Roll_3_0")) << "the old board is gone";
    ASSERT_TRUE(w.Click(N::StartButton));
    EXPECT_TRUE(w.Tap(1, 1));
}

// With a single level the last-level refusal applies even though 5000 coins would be enough, and
// no shop opens. With two levels, 1499 is one coin short of the price. Neither refusal may change
// the balance or stop the running game.
TEST(GameManager, SkipRefusesOnTheLastLevelAndWhenCoinsAreShort) {
    struct Case {
        int levels, coins;
        const char* toast;
        bool shop; // the way to more coins is offered
    };
    for (const Case& c : {Case{1, 5000, "More Levels Coming Soon", false},
                          Case{2, 1499, "Not Enough Coins", true}}) {
        std::vector<LevelFile> levels(size_t(c.levels), Fixture("quick_win"));
        GameplayWorld w(levels);
        host::PlayerPrefs::SetInt("CoinsAmount", c.coins);
        w.Begin();
        w.flow().SkipLevel();
        EXPECT_EQ(w.LastToast(), c.toast);
        EXPECT_EQ(CoinShopScreen::IsOpen(), c.shop) << c.toast;
        EXPECT_EQ(w.Coins(), c.coins);
        EXPECT_EQ(w.flow().levelNo, 0);
        EXPECT_TRUE(w.flow().gameStarted);
    }
}

TEST(GameManager, ReviveWithTooFewCoinsKeepsTheRetryPanel) {
    GameplayWorld w("revive_frees");
    // One coin below the price of 1000, which the successful revive further down pays in full.
    host::PlayerPrefs::SetInt("CoinsAmount", 999);
    w.Begin();
    PlayToLoss(w);
    ASSERT_TRUE(w.Click(N::ReviveButton));
    EXPECT_EQ(w.LastToast(), "Not Enough Coins");
    EXPECT_TRUE(CoinShopScreen::IsOpen()) << "the refusal offers the way to more coins";
    EXPECT_EQ(w.Coins(), 999);
    EXPECT_TRUE(w.Visible(N::RetryPanel));
    EXPECT_TRUE(w.flow().isRetry);
}

TEST(GameManager, AReviveThatCannotChangeTheLossIsNeitherOfferedNorSold) {
    // Nothing matches; or the matching holders are too few to fill a roll, so every container
    // stays taken.
    for (const char* fixture : {"quick_loss", "flow_revive"}) {
        SCOPED_TRACE(fixture);
        GameplayWorld w(fixture);
        host::PlayerPrefs::SetInt("CoinsAmount", 1000);
        w.Begin();
        PlayToLoss(w);
        ASSERT_TRUE(w.flow().isRetry);
        EXPECT_TRUE(w.Visible(N::RetryPanel));
        EXPECT_FALSE(w.Visible(N::ReviveButton));
        EXPECT_TRUE(w.Visible(N::RetryButton)) << "the way on";
        // Calls the method directly, past the hidden button, to check that the refusal is made in
        // the flow itself and not just by hiding the offer.
        w.flow().Revive();
        w.Settle();
        EXPECT_EQ(w.Coins(), 1000) << "nothing paid for nothing";
        EXPECT_TRUE(w.flow().isRetry);
        EXPECT_TRUE(w.Visible(N::RetryPanel));
    }
}

// The revive costs exactly the 1000 coins held, and the item stock is set to 0. If the collection
// drew on the stock, it would have nothing to use or would change the count.
TEST(GameManager, ReviveCollectsMatchingHoldersFromBehindTheFrontForFreeAndFreesAContainer) {
    GameplayWorld w("revive_frees");
    host::PlayerPrefs::SetInt("CoinsAmount", 1000);
    host::PlayerPrefs::SetInt("ItemForceCollectCount", 0);
    w.Begin();
    PlayToLoss(w);
    ASSERT_TRUE(w.flow().isRetry);
    ASSERT_TRUE(w.Click(N::ReviveButton));
    EXPECT_EQ(w.Coins(), 0);
    EXPECT_FALSE(w.Visible(N::RetryPanel));
    // Stops partway on purpose: settling here would finish the collection, and the running state
    // checked below would be over.
    w.engine.RunFor(0.6f);
    ASSERT_TRUE(w.flow().isReviveProcessing) << "the collection is running";
    std::vector<Roll*> placed = w.tools().rollsManager->GetPlacedRollsSortedLeftToRight();
    ASSERT_FALSE(placed.empty());
    EXPECT_EQ(placed.front()->consumedKnotHoldersCount, 3) << "three 8s from behind the fronts";
    EXPECT_FALSE(w.flow().isRetry) << "the fail check stays silent while the revive runs";
    w.Settle();
    EXPECT_FALSE(w.flow().isReviveProcessing);
    EXPECT_FALSE(w.flow().isRetry) << "the filled roll freed its container: the loss is gone";
    // The four earlier taps filled the four containers, so a fifth roll can be taken only if one
    // of them is free again.
    EXPECT_TRUE(w.Tap(4, 0)) << "play goes on";
    EXPECT_EQ(host::PlayerPrefs::GetInt("ItemForceCollectCount"), 0)
        << "the revive's collect is free";
    EXPECT_EQ(w.Coins(), 0);
}

// The balance must return to the starting 100, not stay at 777. It is read after the new screen is
// up, while the preferences are checked straight after the call.
TEST(GameManager, ResetDeletesEverythingButTheOrdersStartsTheBalanceOverAndMarksTheSave) {
    GameplayWorld w("quick_win");
    host::PlayerPrefs::SetInt("CoinsAmount", 777);
    host::PlayerPrefs::SetInt("ItemShuffleCount", 3);
    host::PlayerPrefs::SetString("auth_token", "secret");
    host::PlayerPrefs::SetString(OrderCacheKey, OrdersInFlight);
    w.Begin();
    w.flow().ResetGame();
    EXPECT_FALSE(host::PlayerPrefs::HasKey("ItemShuffleCount"));
    EXPECT_FALSE(host::PlayerPrefs::HasKey("auth_token"));
    EXPECT_EQ(host::PlayerPrefs::GetString(OrderCacheKey), OrdersInFlight)
        << "a paid purchase in flight outlives the reset";
    EXPECT_EQ(w.facade.Dirty().back(), "progress_reset");
    w.WaitForNewScreen();
    EXPECT_EQ(w.Coins(), 100);
}

TEST(GameManager, DeveloperKeyPWipesTheStoreButTheOrdersAndMarksNothing) {
    GameplayWorld w("quick_win");
    DeveloperKeys::Enable(w.engine);
    host::PlayerPrefs::SetInt("ItemShuffleCount", 3);
    host::PlayerPrefs::SetString(OrderCacheKey, OrdersInFlight);
    w.Load();
    // Loading may leave marks of its own, so they are cleared to make the final empty list speak
    // for the key alone.
    w.facade.Clear();
    w.PressKey(host::Key::P);
    EXPECT_FALSE(host::PlayerPrefs::HasKey("ItemShuffleCount"));
    EXPECT_EQ(host::PlayerPrefs::GetString(OrderCacheKey), OrdersInFlight);
    EXPECT_TRUE(w.facade.Dirty().empty());
}

// Two scenes are registered, with indices 0 and 1, so 7 and -1 test both sides of the range.
TEST(GameManager, SceneOutsideTheBuildToastsAndLogs) {
    GameplayWorld w("quick_win");
    w.Begin();
    w.flow().OpenScene(7);
    EXPECT_EQ(w.LastToast(), "Scene Not Added");
    EXPECT_TRUE(w.log.Contains("Scene with build index 7 is not added to Build Settings."));
    w.flow().OpenScene(-1);
    EXPECT_TRUE(w.log.Contains("Scene with build index -1 is not added to Build Settings."));
}

TEST(GameManager, WheelPanelOpensAndClosesFromItsButtons) {
    GameplayWorld w("quick_win");
    w.Begin();
    ASSERT_TRUE(w.Click(N::SpinWheelButton));
    EXPECT_TRUE(w.Visible(N::SpinWheelPanel));
    ASSERT_TRUE(w.Click(N::SpinWheelCloseButton));
    EXPECT_FALSE(w.Visible(N::SpinWheelPanel));
}

// Starts at level 1 with 700 coins so that a step back, a step forward, a wipe or a gift would
// each show as a changed value.
TEST(GameManager, DeveloperKeysAreDeadUnlessTurnedOn) {
    GameplayWorld w({Fixture("quick_win"), Fixture("quick_loss")});
    host::PlayerPrefs::SetInt("Level", 1);
    host::PlayerPrefs::SetInt("CoinsAmount", 700);
    w.Begin();
    host::Ref<GameManager> screen(&w.flow());
    for (host::Key key :
         {host::Key::P, host::Key::R, host::Key::N, host::Key::M, host::Key::B, host::Key::C}) {
        w.PressKey(key);
        // Gives a scene load started by the key time to happen, otherwise the reference check
        // after the loop could pass too early.
        w.engine.RunFor(0.2f);
    }
    EXPECT_TRUE(screen) << "no key loaded a scene";
    EXPECT_EQ(host::PlayerPrefs::GetInt("Level"), 1);
    EXPECT_EQ(w.Coins(), 700);
}

// The first press goes from 1 to 0 and the second stays at 0. The pauses let the screen reload
// before the next key or check.
TEST(GameManager, DeveloperKeyBNeverGoesBelowTheFirstLevel) {
    GameplayWorld w({Fixture("quick_win"), Fixture("quick_loss")}, 1);
    DeveloperKeys::Enable(w.engine);
    w.Begin();
    w.PressKey(host::Key::B);
    EXPECT_EQ(host::PlayerPrefs::GetInt("Level"), 0);
    w.engine.RunFor(0.2f);
    w.PressKey(host::Key::B);
    EXPECT_EQ(host::PlayerPrefs::GetInt("Level"), 0) << "clamped on the first level";
    w.engine.RunFor(0.2f);
    ASSERT_TRUE(GameManager::Instance());
    EXPECT_EQ(w.flow().levelNo, 0);
    EXPECT_EQ(w.flow().levelText->text, "Level 1");
    EXPECT_GT(w.RollCount(), 0);
}

// Index -1 is played as index 0 and shown as Level 1.
TEST(GameManager, AStoredIndexBelowTheFirstLevelPlaysTheFirst) {
    GameplayWorld w("quick_win", -1);
    w.Load();
    EXPECT_EQ(w.flow().levelNo, 0);
    EXPECT_EQ(w.flow().startLevelButtonText->text, "LEVEL 1");
    EXPECT_GT(w.RollCount(), 0);
}

// M changes only the stored index, to 20. N then counts from that stored value and gives 21, not
// from level 0 on the screen, which would give 1. Both are stored although the world has just two
// levels.
TEST(GameManager, DeveloperKeysJumpAheadAndGoBack) {
    GameplayWorld w({Fixture("quick_win"), Fixture("quick_loss")});
    DeveloperKeys::Enable(w.engine);
    w.Begin();
    w.PressKey(host::Key::M);
    EXPECT_EQ(host::PlayerPrefs::GetInt("Level"), 20);
    EXPECT_EQ(w.flow().levelNo, 0) << "M only stores";
    w.engine.RunFor(0.2f);
    w.PressKey(host::Key::N);
    EXPECT_EQ(host::PlayerPrefs::GetInt("Level"), 21);
}

// The first press changes nothing; the second gives 100 + 50000 = 50100. The marks are cleared
// before both presses, so the single entry at the end also shows that the disabled key marked
// nothing.
TEST(GameManager, DeveloperKeyCGivesFiftyThousandCoinsOnlyWithDeveloperKeysOn) {
    GameplayWorld w("quick_win");
    w.Load();
    w.facade.Clear();
    w.PressKey(host::Key::C);
    EXPECT_EQ(w.Coins(), 100) << "off by default";
    DeveloperKeys::Enable(w.engine);
    w.PressKey(host::Key::C);
    EXPECT_EQ(w.Coins(), 50100);
    EXPECT_EQ(w.facade.Dirty(), std::vector<std::string>{"coins_added"});
}

// The texts include a grid far too large and JSON that breaks off. Each must lead to a toast and
// an empty board, with the buttons still working and no outcome declared for having no rolls.
TEST(GameManager, ALevelThatCannotBeReadIsToldAndTheScreenStaysUsable) {
    for (const char* text : {R"({"gridSize": {"x": 100000, "y": 100000}})", "{", ""}) {
        SCOPED_TRACE(text);
        GameplayWorld w({LevelFile::FromText(text)});
        LaunchApplication(w.engine);
        // Waits just for the level flow to exist. Load cannot be used here because it insists on a
        // built level.
        ASSERT_TRUE(w.engine.RunUntil([] { return GameManager::Instance() != nullptr; }, 2.f));
        w.engine.RunFor(0.2f);
        EXPECT_EQ(w.LastToast(), GameManager::LevelUnreadableToast);
        EXPECT_EQ(w.RollCount(), 0);
        EXPECT_TRUE(w.Click(N::SpinWheelButton)) << "the screen's buttons still answer";
        EXPECT_TRUE(w.Visible(N::SpinWheelPanel));
        EXPECT_TRUE(w.Click(N::SpinWheelCloseButton));
        EXPECT_TRUE(w.Click(N::StartButton));
        w.engine.RunFor(0.5f);
        EXPECT_EQ(LevelScreen::Outcome(), "playing") << "an empty board is neither won nor lost";
    }
}

TEST(GameManager, APlayerWhoseSavedProgressWasDamagedIsToldOnceAndSavingGoesOn) {
    testing_support::TempDir dir;
    // The damaged file has to be in place before the storage is opened on this directory.
    testing_support::WriteBytes(dir / host::PreferenceStore::FileName, "not a store");
    GameplayWorld w("quick_win");
    ASSERT_TRUE(host::UseUserStorage(w.engine, dir.path()));
    w.Begin();
    EXPECT_EQ(w.LastToast(), GameManager::ProgressUnreadableToast);
    // Showing the toast has already taken the notice, so asking again must give false.
    EXPECT_FALSE(host::PlayerPrefs::Store().TakeDamageNotice()) << "told once";
    CoinsManager::Instance()->AddCoins(5);
    std::string error;
    // Opens the same file a second time while the game still runs, so the balance compared is the
    // one on disk and not the one in memory.
    auto reopened = host::PreferenceStore::OpenFile(dir / host::PreferenceStore::FileName, &error);
    ASSERT_TRUE(reopened) << error;
    EXPECT_EQ(reopened->GetInt(CoinsManager::CoinsKey), w.Coins());
}
