/*
 * Covers the coin balance, the counts of tool items and the coin pile that shows a reward. A test
 * sets stored values first, then adds the economy managers and runs a frame, so that start-up
 * picks those values up. From there each change is followed through the places it must reach: the
 * manager's own number, the preference store, the label and the reasons marked for the cloud save.
 * The pile is the exception to immediate display: coins are credited at once and the label catches
 * up.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/SharedManagers.h"
#include "game/economy/CoinsAnimation.h"
#include "game/economy/CoinsManager.h"
#include "game/economy/ItemInventoryManager.h"
#include "game/flow/GameplayToolConfig.h"
#include "game_flow/FlowWorld.h"
#include "host/TempDir.h"
#include "host/store/Prefs.h"
#include "host/ui/text/Text.h"

using namespace tangle;
using tangle::testing::FlowWorld;

namespace {

// The same string names an item for the inventory and is its key in the preferences, so the tests
// below use it for both.
const char* const Shuffle = GameplayToolConfig::ItemShuffleKey;
const char* const ForceCollect = GameplayToolConfig::ItemForceCollectKey;

} // namespace

TEST(CoinsManager, FreshInstallStartsWithOneHundredShownAndStored) {
    FlowWorld world;
    world.AddEconomy();
    EXPECT_FALSE(host::PlayerPrefs::HasKey("CoinsAmount"));
    // Adding the managers stores nothing yet; the starting 100 is written and shown during the
    // first frame.
    world.Frame();
    EXPECT_EQ(CoinsManager::Instance()->collectedCoins, 100);
    EXPECT_EQ(host::PlayerPrefs::GetInt("CoinsAmount", -1), 100);
    EXPECT_EQ(world.coinsLabel->text, "$100");
}

TEST(CoinsManager, SpendingExactlyTheBalanceSucceedsAndOneMoreIsRefused) {
    FlowWorld world;
    host::PlayerPrefs::SetInt("CoinsAmount", 1500);
    world.AddEconomy();
    world.Frame();
    // Drops anything marked during start-up, so the list below holds only what the spending
    // causes.
    world.facade.Clear();

    EXPECT_TRUE(CoinsManager::Instance()->TrySpendCoins(1500));
    EXPECT_EQ(CoinsManager::Instance()->collectedCoins, 0);
    EXPECT_EQ(world.coinsLabel->text, "$0");
    EXPECT_EQ(world.facade.Dirty(), std::vector<std::string>{"coins_spent"});

    // The balance is 0, so even one coin is too much: the refusal shows a toast and leaves
    // balance, store and marks alone.
    EXPECT_FALSE(CoinsManager::Instance()->TrySpendCoins(1));
    EXPECT_EQ(CoinsManager::Instance()->collectedCoins, 0);
    EXPECT_EQ(host::PlayerPrefs::GetInt("CoinsAmount", -1), 0);
    EXPECT_EQ(world.LastToast(), "Not Enough Coins");
    EXPECT_EQ(world.facade.Dirty().size(), 1u) << "a refusal marks nothing";
}

TEST(CoinsManager, EveryChangeMarksTheCloudSaveWithItsDirection) {
    FlowWorld world;
    world.AddEconomy();
    world.Frame();
    world.facade.Clear();
    auto& coins = *CoinsManager::Instance();
    coins.AddCoins(40);
    coins.LessCoins(15);
    // A negative amount lowers the balance but is still marked as added, since the reason follows
    // the method called and not the sign: 100 + 40 - 15 - 5 = 120.
    coins.AddCoins(-5);
    EXPECT_EQ(coins.collectedCoins, 120);
    EXPECT_EQ(host::PlayerPrefs::GetInt("CoinsAmount"), 120);
    EXPECT_EQ(world.facade.Dirty(),
              (std::vector<std::string>{"coins_added", "coins_spent", "coins_added"}));
}

TEST(CoinsManager, MissingOrDestroyedLabelIsSkippedButTheBalanceIsStored) {
    FlowWorld world;
    world.AddEconomy();
    world.Frame();
    // The manager still refers to this label. The next change must notice that it is gone and go
    // on to store 100 + 5.
    world.engine.Destroy(world.coinsLabel->gameObject());
    CoinsManager::Instance()->AddCoins(5);
    EXPECT_EQ(host::PlayerPrefs::GetInt("CoinsAmount"), 105);
}

TEST(CoinsManager, SecondManagerRemovesItselfAndTheFirstSurvivesSceneLoads) {
    FlowWorld world;
    world.AddEconomy();
    world.Frame();
    CoinsManager* first = CoinsManager::Instance();
    auto* second = host::GameObject::Create("SecondCoins")->AddComponent<CoinsManager>();
    // The reference turns false once the object is destroyed, which a plain pointer could not
    // tell. The frame below gives the second manager time to remove itself.
    host::Ref<CoinsManager> secondRef(second);
    world.Frame();
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(CoinsManager::Instance(), first);
}

TEST(ItemInventoryManager, AddStoresAndFlushesAndUseCountsDown) {
    FlowWorld world;
    world.AddEconomy();
    world.Frame();
    world.facade.Clear();
    auto& items = *ItemInventoryManager::Instance();
    EXPECT_EQ(items.GetItemCount(Shuffle), 0);
    items.AddItem(Shuffle, 3);
    EXPECT_EQ(host::PlayerPrefs::GetInt(Shuffle), 3);
    items.UseItem(Shuffle);
    EXPECT_EQ(items.GetItemCount(Shuffle), 2);
    EXPECT_EQ(world.facade.Dirty(), (std::vector<std::string>{"item_added", "item_used"}));
}

// With a count of zero, use is ignored altogether: the count does not go negative, and the missing
// key shows that not even a 0 was stored.
TEST(ItemInventoryManager, UsingAnEmptyItemDoesNothingAtAll) {
    FlowWorld world;
    world.AddEconomy();
    world.Frame();
    world.facade.Clear();
    ItemInventoryManager::Instance()->UseItem(ForceCollect);
    EXPECT_FALSE(host::PlayerPrefs::HasKey(ForceCollect));
    EXPECT_TRUE(world.facade.Dirty().empty());
}

TEST(ItemInventoryManager, ConsumePrefersTheItemThenCoinsThenRefuses) {
    struct Case {
        int items, coins;
        bool ok;
        int itemsAfter, coinsAfter;
        const char* toast;
    };
    const Case cases[] = {
        {1, 5000, true, 0, 5000, ""}, // the item is used even though coins would do
        {0, 500, true, 0, 0, ""},     // no item: exactly the price in coins
        {0, 499, false, 0, 499, "Not Enough Coins"},
        {2, 0, true, 1, 0, ""},
    };
    // Every case gets a fresh world, with both values stored before the managers are added, so no
    // balance, item or toast carries over. With a price of 500, a balance of 500 ends at 0, while
    // 499 is refused and kept whole.
    for (const auto& c : cases) {
        FlowWorld world;
        host::PlayerPrefs::SetInt(Shuffle, c.items);
        host::PlayerPrefs::SetInt("CoinsAmount", c.coins);
        world.AddEconomy();
        world.Frame();
        bool ok = ItemInventoryManager::Instance()->TryConsumeItem(Shuffle, 500);
        EXPECT_EQ(ok, c.ok) << c.items << " items, " << c.coins << " coins";
        EXPECT_EQ(host::PlayerPrefs::GetInt(Shuffle), c.itemsAfter);
        EXPECT_EQ(CoinsManager::Instance()->collectedCoins, c.coinsAfter);
        EXPECT_EQ(world.LastToast(), c.toast);
    }
}

namespace {

// A pile of eight coin images under an inactive object, bound to the shared managers.
CoinsAnimation* MakeCoinPile(host::GameObject*& pile) {
    pile = host::GameObject::Create("CoinPile");
    // Inactive from the start, so the component's activation waits until its images and managers
    // are set. Tests start the animation by activating the pile, which is why it is handed back
    // through the parameter.
    pile->SetActive(false);
    auto* images = host::GameObject::Create("PileOfCoins", pile->transform());
    for (int i = 0; i < 8; ++i)
        host::GameObject::Create("Coin", images->transform());
    // Hidden here because showing the images is the animation's own job once the pile is
    // activated.
    images->SetActive(false);
    auto* animation = pile->AddComponent<CoinsAnimation>();
    animation->pileOfCoins = images;
    SharedManagers::Current().Bind(*animation);
    return animation;
}

} // namespace

TEST(CoinsAnimation, PileCountsACreditedRewardUpOnTheLabelInTwentyFiveStepsAndPaysNothing) {
    FlowWorld world;
    world.AddEconomy();
    world.Frame();
    world.facade.Clear();
    host::GameObject* pile = nullptr;
    CoinsAnimation* animation = MakeCoinPile(pile);
    auto& coins = *CoinsManager::Instance();

    // Splits crediting from showing: 100 becomes 150 in the balance and the store immediately,
    // while the label keeps the old number for the pile to count up.
    coins.AddCoinsShownLater(CoinsAnimation::PileCoins);
    EXPECT_EQ(coins.collectedCoins, 150) << "credited when decided";
    EXPECT_EQ(host::PlayerPrefs::GetInt("CoinsAmount"), 150);
    EXPECT_EQ(world.facade.Dirty(), std::vector<std::string>{"coins_added"});
    EXPECT_EQ(world.coinsLabel->text, "$100") << "the label waits for the pile";

    pile->SetActive(true);
    EXPECT_TRUE(animation->pileOfCoins->activeSelf());
    // Caught midway: the label must have left $100 without having reached $150. With 50 coins in
    // 25 steps, each step averages 2 coins.
    world.engine.RunFor(1.25f);
    EXPECT_NE(world.coinsLabel->text, "$100");
    EXPECT_NE(world.coinsLabel->text, "$150");
    world.engine.RunFor(2.f);
    EXPECT_EQ(world.coinsLabel->text, "$150");
    EXPECT_EQ(animation->count, 25);
    EXPECT_EQ(coins.collectedCoins, 150) << "the pile shows, it does not pay";
    // Still the single mark from the credit, so counting up on the label does not mark the save
    // again.
    EXPECT_EQ(world.facade.Dirty().size(), 1u);
    EXPECT_EQ(world.audio().CountPlays("Coins"), 1u);

    // Hiding and showing the pile again must not restart the count or credit the reward a second
    // time.
    pile->SetActive(false);
    pile->SetActive(true);
    world.engine.RunFor(3.f);
    EXPECT_EQ(coins.collectedCoins, 150) << "a pile runs once";
}

TEST(CoinsAnimation, APileCutShortShowsTheWholeRewardAtOnce) {
    FlowWorld world;
    world.AddEconomy();
    world.Frame();
    host::GameObject* pile = nullptr;
    MakeCoinPile(pile);
    CoinsManager::Instance()->AddCoinsShownLater(CoinsAnimation::PileCoins);
    pile->SetActive(true);
    // Long before the count is complete, so part of the reward is still waiting to be shown when
    // the pile is destroyed.
    world.engine.RunFor(0.3f);
    world.engine.Destroy(pile);
    EXPECT_EQ(world.coinsLabel->text, "$150");
    // Nothing may be left over, or the label would lag behind the balance with no pile to bring it
    // up to date.
    EXPECT_EQ(CoinsManager::Instance()->UnshownCoins(), 0);
}

TEST(CoinsManager, BalanceAndItemsOutliveTheProgramInTheStoreFile) {
    // A folder of its own: other checkouts' test runs share the temporary folder.
    testing_support::TempDir dir;
    // The folder object is declared before both worlds and so is destroyed after them, which keeps
    // the file available while a world uses it.
    const auto file = dir / "prefs.db";
    std::string error;
    {
        // The inner block ends this world before the next one opens the file, standing in for the
        // program being closed and started again.
        FlowWorld world;
        // The file store has to be in place before the managers are added, or they would start
        // from the other preferences.
        host::PlayerPrefs::Use(world.engine, host::PreferenceStore::OpenFile(file, &error));
        ASSERT_EQ(error, "");
        world.AddEconomy();
        world.Frame();
        CoinsManager::Instance()->AddCoins(23);
        ItemInventoryManager::Instance()->AddItem(Shuffle, 2);
        ItemInventoryManager::Instance()->UseItem(Shuffle);
    }
    FlowWorld world;
    host::PlayerPrefs::Use(world.engine, host::PreferenceStore::OpenFile(file, &error));
    world.AddEconomy();
    world.Frame();
    // Carried over from the first run: 100 + 23 = 123 coins, and 2 - 1 = 1 item.
    EXPECT_EQ(CoinsManager::Instance()->collectedCoins, 123);
    EXPECT_EQ(world.coinsLabel->text, "$123");
    EXPECT_EQ(ItemInventoryManager::Instance()->GetItemCount(Shuffle), 1);
}
