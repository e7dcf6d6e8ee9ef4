/*
 * Plays levels on a simulated gameplay screen and checks the two paid tools: shuffle, which deals
 * the front queue colours again, and force collect, which winds matching yarn onto placed rolls. A
 * typical test writes stock and coins to PlayerPrefs, begins the level, presses a tool button,
 * looks at the state while the tool still runs and looks again after Settle. Payment, queue items,
 * roll counts and the tool lock are shared between the tools, so the checks tie one run to one
 * payment. The last tests use no level: they hand the tool manager a half-built set of buttons and
 * check what its repair adds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "app/GameplayScene.h"
#include "app/Look.h"
#include "game/board/construction/LevelSpawner.h"
#include "game/board/level/Palette.h"
#include "game/board/rolls/Roll.h"
#include "game/board/rolls/RollsManager.h"
#include "game/board/rope/KnotsHolder.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayToolManager.h"
#include "game/flow/ToolRandom.h"
#include "game_flow/FlowWorld.h"
#include "host/input/Input.h"
#include "host/render/Render.h"
#include "host/store/Prefs.h"
#include "host/ui/layout/LayoutGroup.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/Canvas.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Button.h"
#include "host/ui/widgets/Image.h"

using namespace tangle;
using host::ui::Placement;
using host::ui::Ui;
using tangle::testing::Fixture;
using tangle::testing::FlowWorld;
using tangle::testing::GameplayWorld;
namespace N = tangle::GameplayNames;

namespace {

// A level of one row of rolls and the given queue columns, in the level file format.
LevelFile RowLevel(const std::vector<int>& rolls, const std::vector<std::vector<int>>& columns) {
    // Roll x sits at grid position (x, 0), so tap coordinates match indexes in the rolls argument.
    // For rolls {2} this gives one block of colour 2 in a grid of 1 by 1.
    nlohmann::json blocks = nlohmann::json::array();
    for (size_t x = 0; x < rolls.size(); ++x)
        blocks.push_back({{"position", {{"x", x}, {"y", 0}}},
                          {"type", 0},
                          {"linkType", 1},
                          {"state", {{"color", rolls[x]}}},
                          {"targetDirection", {{"x", 0}, {"y", 0}}},
                          {"attachments", nlohmann::json::array()}});
    nlohmann::json queues = nlohmann::json::array();
    // Each inner vector becomes one queue column, its first colour at the front. Ten columns of
    // {8, 16, 32} therefore make 30 holders in three rows of one colour each.
    for (const auto& column : columns) {
        nlohmann::json items = nlohmann::json::array();
        for (int c : column)
            items.push_back({{"groupID", 0}, {"color", c}, {"isHidden", false}});
        queues.push_back({{"column", items}});
    }
    nlohmann::json level = {{"gridSize", {{"x", rolls.size()}, {"y", 1}}},
                            {"totalBlock", rolls.size()},
                            {"blocks", blocks},
                            {"blindQueues", queues}};
    // The level goes through text so that it takes the same parser as a level file, not a shortcut
    // past it.
    return LevelFile::FromText(level.dump());
}

// Looks the spawner up again on each call, because the GameManager belongs to the current screen.
// It dereferences the instance, so a world must have loaded its screen first.
LevelSpawner& Spawner() {
    return *GameManager::Instance()->levelSpawner;
}

// Keeps the order of the items, so two results are equal only if every position holds the same
// colour.
std::vector<int> Colors(const QueueItems& items) {
    std::vector<int> colors;
    for (auto* item : items)
        colors.push_back(item->colorId);
    return colors;
}

// Counts colours and forgets their order: {8, 16, 8} gives 8 twice and 16 once. A shuffle must
// leave this unchanged even though the order differs.
std::map<int, int> Multiset(const std::vector<int>& colors) {
    std::map<int, int> counts;
    for (int c : colors)
        ++counts[c];
    return counts;
}

// Reads the rolls now placed, from left to right. A roll that has left the board has no entry, so
// the result gets shorter when a full roll goes: {3, 2} becomes {2}.
std::vector<int> Consumed(GameplayWorld& w) {
    std::vector<int> counts;
    for (Roll* roll : w.tools().rollsManager->GetPlacedRollsSortedLeftToRight())
        counts.push_back(roll->consumedKnotHoldersCount);
    return counts;
}

// Taps the rolls from left to right and lets each one settle before the next tap. A failed ASSERT
// here leaves only this helper and the calling test goes on, which is why callers check the
// resulting state themselves.
void TapRow(GameplayWorld& w, int count) {
    for (int x = 0; x < count; ++x) {
        ASSERT_TRUE(w.Tap(x, 0)) << x;
        w.Settle();
    }
}

} // namespace

TEST(GameplayToolManager, ShuffleUsesTheItemBeforeCoinsAndShowsThePriceWhenNoneIsLeft) {
    GameplayWorld w("quick_win");
    host::PlayerPrefs::SetInt("ItemShuffleCount", 1);
    // 40 coins are far below the price of 500, so the run can only have been paid with the stocked
    // item.
    host::PlayerPrefs::SetInt("CoinsAmount", 40);
    w.Begin();
    EXPECT_TRUE(w.Visible("CountBadge"));
    EXPECT_EQ(w.tools().shuffleCountText->text, "1");
    EXPECT_FALSE(w.tools().shufflePriceRoot->activeSelf());

    ASSERT_TRUE(w.Click(N::ShuffleButton));
    // Looked at before Settle: the lock and the blocker are up as soon as the press has been
    // handled.
    EXPECT_TRUE(w.tools().isShuffleAnimating);
    EXPECT_TRUE(w.Visible(N::ToolInputBlocker));
    w.Settle();
    EXPECT_EQ(host::PlayerPrefs::GetInt("ItemShuffleCount"), 0);
    EXPECT_EQ(w.Coins(), 40);
    // Using the last item swaps the badge for the price tag without the screen being loaded again.
    EXPECT_FALSE(w.tools().shuffleCountBadge->activeSelf());
    EXPECT_TRUE(w.tools().shufflePriceRoot->activeSelf());
    EXPECT_EQ(w.tools().shufflePriceText->text, "500");
    EXPECT_FALSE(w.Visible(N::ToolInputBlocker));
}

TEST(GameplayToolManager, ShuffleDealsTheFrontTwentyColoursAgainAmongTheSameHolders) {
    // Ten columns: the front twenty holders are ten 8s and ten 16s, the next ten are 32s.
    std::vector<std::vector<int>> columns(10, {8, 16, 32});
    GameplayWorld w({RowLevel({2}, columns)});
    // Exactly the price and no stocked item, so a balance of 0 afterwards shows one full payment.
    host::PlayerPrefs::SetInt("CoinsAmount", 500);
    w.Begin();
    // The item pointers are taken before the press and read again after it. The tool has to
    // recolour these very items where they stand, not replace or move them.
    QueueItems front = Spawner().GetFrontQueueItems(20);
    ASSERT_EQ(front.size(), 20u);
    // Front to back order takes the first row of all columns, then the second. Of the 30 items the
    // first 20 are cut off and the ten 32s of the last row remain.
    QueueItems rest = Spawner().GetQueueItemsSortedFrontToBack();
    rest.erase(rest.begin(), rest.begin() + 20);
    // The deal the tool must make: the front colours through the shuffle, the first draws of
    // the tool's generator.
    constexpr std::uint32_t Seed = 20;
    std::vector<int> dealt = Colors(front);
    // Seeding twice is what makes the deal predictable: the trial shuffle uses up draws, and the
    // second seeding puts the generator back so the tool starts from the same first draw. Another
    // draw between that seeding and the press would change the deal.
    SeedToolRandom(Seed);
    FisherYatesShuffle(dealt);
    // Without this guard a seed that happens to keep the order would let the test pass even if the
    // tool moved nothing.
    ASSERT_NE(dealt, Colors(front)) << "a seed whose deal changes the order";
    SeedToolRandom(Seed);

    ASSERT_TRUE(w.Click(N::ShuffleButton));
    w.Settle();
    EXPECT_EQ(w.Coins(), 0);
    EXPECT_EQ(Colors(front), dealt);
    EXPECT_EQ(Multiset(Colors(front)), (std::map<int, int>{{8, 10}, {16, 10}}));
    EXPECT_EQ(Colors(rest), std::vector<int>(10, 32)) << "holders behind the front keep theirs";
    // The colour is held in three places: the item, its holder and, where there is one, the line
    // that draws the yarn. All have to follow the deal, or the player would see one colour and
    // match another.
    for (auto* item : front) {
        ASSERT_TRUE(item->holder);
        EXPECT_EQ(item->holder->colorId, item->colorId);
        if (auto* line = item->holder->GetComponent<host::LineRenderer>()) {
            EXPECT_EQ(line->startColor, PaletteColor(DefaultPalette(), item->colorId));
        }
    }
}

TEST(GameplayToolManager, ShuffleFlashesForPointSevenSevenSecondsThenUnlocksTheTools) {
    GameplayWorld w("quick_win");
    host::PlayerPrefs::SetInt("ItemShuffleCount", 1);
    w.Begin();
    ASSERT_TRUE(w.Click(N::ShuffleButton));
    // Steps of one millisecond keep the frame error small against the 30 ms between the last two
    // checks.
    const float dt = 0.001f;
    w.engine.RunFor(0.765f, dt);
    EXPECT_TRUE(w.tools().isShuffleAnimating) << "flashing";
    // The time adds up to 0.855 s here and to 0.885 s after the next run, so the unlock must fall
    // between the two. The colours settle earlier than the lock opens.
    w.engine.RunFor(0.09f, dt);
    EXPECT_TRUE(w.tools().isShuffleAnimating) << "final colours shown, tools still locked";
    w.engine.RunFor(0.03f, dt);
    EXPECT_FALSE(w.tools().isShuffleAnimating);
    EXPECT_FALSE(w.tools().isToolAnimating);
}

TEST(GameplayToolManager, InputBlockerCoversTheScreensButtonsWhileAToolRuns) {
    GameplayWorld w("quick_win");
    host::PlayerPrefs::SetInt("ItemShuffleCount", 1);
    w.Begin();
    // A weak handle that turns false once this GameManager is destroyed, which is how a reload of
    // the screen shows up here.
    host::Ref<GameManager> screen(&w.flow());
    // The point is worked out once and used for both presses, so only the state of the tool
    // differs between them.
    auto reload =
        host::ui::RectTransform::Of(w.engine.Find(N::ReloadButton))->ScreenRect().center();
    ASSERT_TRUE(w.Click(N::ShuffleButton));
    // Raw pointer events are posted at a screen position, so hit testing decides which widget gets
    // them. The 0.2 s that follow are well within the shuffle's lock of over 0.85 s.
    host::Input::PostPointer({host::PointerEvent::Type::Down, reload});
    host::Input::PostPointer({host::PointerEvent::Type::Up, reload});
    w.engine.RunFor(0.2f);
    EXPECT_TRUE(screen) << "the press landed on the blocker, not on the reload button";
    w.Settle();
    host::Input::PostPointer({host::PointerEvent::Type::Down, reload});
    host::Input::PostPointer({host::PointerEvent::Type::Up, reload});
    w.engine.RunFor(0.2f);
    EXPECT_FALSE(screen) << "with the tool done the same press reloads the screen";
}

TEST(GameplayToolManager, ShuffleRefusals) {
    // Each case leaves only one reason to refuse: 499 is one coin below the price, while 5000 is
    // plenty and so the refusal must come from the queue of that level.
    struct Case {
        const char* fixture;
        int coins;
        const char* toast;
    };
    for (const Case& c :
         {Case{"quick_win", 499, "Not Enough Coins"}, Case{"pipe", 5000, "No Need to Shuffle"}}) {
        GameplayWorld w(c.fixture);
        host::PlayerPrefs::SetInt("CoinsAmount", c.coins);
        w.Begin();
        // Remembered before the press, since a refused shuffle must leave every queue position as
        // it was, even after time has passed.
        std::vector<int> before = Colors(Spawner().GetQueueItemsSortedFrontToBack());
        ASSERT_TRUE(w.Click(N::ShuffleButton)) << c.fixture;
        EXPECT_EQ(w.LastToast(), c.toast);
        EXPECT_FALSE(w.tools().isToolAnimating);
        EXPECT_EQ(w.Coins(), c.coins) << "nothing charged";
        w.Settle();
        EXPECT_EQ(Colors(Spawner().GetQueueItemsSortedFrontToBack()), before);
    }
}

TEST(GameplayToolManager, ToolsAreIgnoredBeforeStartAndWhileOneRuns) {
    GameplayWorld w("quick_win");
    host::PlayerPrefs::SetInt("ItemShuffleCount", 2);
    // Load shows the screen but does not start play. The handler is called directly, because the
    // rule under test sits in the tool and not in the button.
    w.Load();
    w.tools().OnShuffleButtonClick();
    EXPECT_FALSE(w.tools().isToolAnimating);
    EXPECT_EQ(host::PlayerPrefs::GetInt("ItemShuffleCount"), 2);
    ASSERT_TRUE(w.Click(N::StartButton));
    // Three direct calls pass by the input blocker. Only the first may run, so the stock drops
    // from 2 to 1, and the other two are ignored silently, without a toast.
    w.tools().OnShuffleButtonClick();
    w.tools().OnShuffleButtonClick();
    w.tools().OnForceCollectButtonClick();
    EXPECT_EQ(host::PlayerPrefs::GetInt("ItemShuffleCount"), 1) << "one run at a time";
    EXPECT_EQ(w.LastToast(), "");
}

TEST(GameplayToolManager, ForceCollectServesRollsLeftToRightFromFrontToBack) {
    GameplayWorld w("flow_force_collect");
    host::PlayerPrefs::SetInt("ItemForceCollectCount", 1);
    host::PlayerPrefs::SetInt("CoinsAmount", 0);
    w.Begin();
    TapRow(w, 2);
    ASSERT_EQ(Consumed(w), (std::vector<int>{0, 0})) << "no front holder matches";
    // Kept as a pointer to the column object, so its children can be counted before and after the
    // run.
    host::GameObject* firstColumn = Spawner().columnTransforms[0].get();
    ASSERT_EQ(firstColumn->transform()->childCount(), 3);

    ASSERT_TRUE(w.Click(N::ForceCollectButton));
    // Five collections are booked by the time the press returns, three on the left roll and two on
    // the right. The animation comes later, so the full roll is still listed here and drops out
    // only after Settle.
    EXPECT_EQ(Consumed(w), (std::vector<int>{3, 2}));
    EXPECT_TRUE(w.tools().isToolAnimating);
    EXPECT_EQ(host::PlayerPrefs::GetInt("ItemForceCollectCount"), 0);
    w.Settle();
    EXPECT_FALSE(w.tools().isToolAnimating);
    EXPECT_EQ(Consumed(w), (std::vector<int>{2})) << "the full roll has gone";
    EXPECT_EQ(LevelSpawner::FrontHolder(firstColumn)->colorId, 2) << "slot 0 stayed";
    // Three children less the two collected plus the one spawned from the waiting line gives 2.
    EXPECT_EQ(firstColumn->transform()->childCount(), 2)
        << "two holders left the column and its waiting holder was spawned";
    std::vector<int> first;
    for (auto* t : firstColumn->transform()->children())
        first.push_back(t->gameObject()->GetComponent<KnotsHolder>()->colorId);
    // Holders behind the front one can be collected past it: colour 2 matches neither roll, keeps
    // its slot, and the new holder of colour 4 comes in behind it.
    EXPECT_EQ(first, (std::vector<int>{2, 4}));
}

TEST(GameplayToolManager, ForceCollectStopsAfterTenCollections) {
    // Played as level index 4, which has five containers, so four rolls leave one free.
    std::vector<LevelFile> levels(5, Fixture("flow_collect_cap"));
    GameplayWorld w(levels, 4);
    // The exact price of force collect, so one payment leaves 0.
    host::PlayerPrefs::SetInt("CoinsAmount", 1000);
    w.Begin();
    TapRow(w, 4);
    // The level must still be in normal play after four placements, or the press below would meet
    // another state of the game.
    ASSERT_FALSE(w.flow().isRetry);
    ASSERT_TRUE(w.Click(N::ForceCollectButton));
    // Filled from the left at three per roll: 3 + 3 + 3 + 1 reaches the cap of ten, so the last
    // roll gets one. After Settle the three full rolls are gone and {1} is left.
    EXPECT_EQ(Consumed(w), (std::vector<int>{3, 3, 3, 1}));
    EXPECT_EQ(w.Coins(), 0) << "paid with coins when no item is stocked";
    w.Settle();
    EXPECT_EQ(Consumed(w), (std::vector<int>{1}));
}

TEST(GameplayToolManager, ForceCollectRefusalsChargeNothing) {
    // The same level is refused for two reasons: with no tap there is no roll to serve, with one
    // tap there is a roll but no holder of its colour. 5000 coins rule out a refusal for money.
    struct Case {
        const char* fixture;
        int taps;
        const char* toast;
    };
    for (const Case& c : {Case{"quick_loss", 0, "No Available Roll to Collect"},
                          Case{"quick_loss", 1, "No Matching Yarn to Collect"}}) {
        GameplayWorld w(c.fixture);
        host::PlayerPrefs::SetInt("CoinsAmount", 5000);
        w.Begin();
        TapRow(w, c.taps);
        ASSERT_TRUE(w.Click(N::ForceCollectButton));
        EXPECT_EQ(w.LastToast(), c.toast);
        EXPECT_EQ(w.Coins(), 5000);
        EXPECT_FALSE(w.tools().isToolAnimating);
    }
}

TEST(GameplayToolManager, BadgesShowStockedItemsAndPriceTagsOtherwise) {
    GameplayWorld w("quick_win");
    host::PlayerPrefs::SetInt("ItemForceCollectCount", 3);
    w.Begin();
    auto& tools = w.tools();
    EXPECT_TRUE(tools.forceCollectCountBadge->activeSelf());
    EXPECT_EQ(tools.forceCollectCountText->text, "3");
    // The label lies over the button, so it must not catch presses meant for the button beneath.
    EXPECT_FALSE(tools.forceCollectCountText->raycastTarget);
    EXPECT_FALSE(tools.forceCollectPriceRoot->activeSelf());
    EXPECT_FALSE(tools.shuffleCountBadge->activeSelf());
    EXPECT_TRUE(tools.shufflePriceRoot->activeSelf());
    EXPECT_EQ(tools.shufflePriceText->text, "500");
    // The price text is filled in even while its root is hidden behind the stock badge, ready for
    // when the stock runs out.
    EXPECT_EQ(tools.forceCollectPriceText->text, "1000");
}

namespace {

// Tool buttons as a sparse screen template might give them.
struct SparseButtons {
    // Declared first, so it is alive before the constructor builds anything and goes last. The raw
    // pointers below refer to objects made in that world and own nothing.
    FlowWorld world;
    GameplayToolManager* tools = nullptr;
    host::GameObject* shuffleBadge = nullptr;
    host::GameObject* collectBadge = nullptr;
    host::GameObject* shufflePrice = nullptr;
    host::GameObject* collectPrice = nullptr;
    host::GameObject* revive = nullptr;

    // Builds an uneven set on purpose: both badges are empty, only the collect price has an icon
    // and a text, and the revive button carries an icon outside its price row. Each gap gives the
    // repair one thing to do.
    SparseButtons() {
        world.AddEconomy();
        auto canvas = Ui::Canvas("Canvas", 0);
        shuffleBadge = Ui::Element(canvas, "ShuffleBadge", {});
        collectBadge = Ui::Element(canvas, "CollectBadge", {});
        shufflePrice = Ui::Element(canvas, "ShufflePrice", {});
        collectPrice = Ui::Element(canvas, "CollectPrice", {});
        Ui::Panel(collectPrice, "PriceIcon", {});
        Ui::Label(collectPrice, "PriceText", Placement::Fill(), "", 30);
        auto reviveButton =
            tangle::look::RaisedButton(canvas, "Revive", {}, host::Color::White(), "Old", 20);
        revive = reviveButton;
        Ui::Element(revive, "PriceRoot", {})
            .object()
            ->AddComponent<host::ui::HorizontalLayoutGroup>();
        Ui::Panel(revive, "PriceIcon", {});
        auto* object = host::GameObject::Create("Tools");
        // The object stays inactive until all references are assigned, so whatever the component
        // does on activation finds them in place.
        object->SetActive(false);
        tools = object->AddComponent<GameplayToolManager>();
        tools->shuffleCountBadge = shuffleBadge;
        tools->forceCollectCountBadge = collectBadge;
        tools->shufflePriceRoot = shufflePrice;
        tools->forceCollectPriceRoot = collectPrice;
        tools->reviveButton = reviveButton;
        object->SetActive(true);
    }
};

// Looks at direct children only and returns the first match or null. That matters for the revive
// button, where the button and its price row can each have a child called PriceIcon.
host::GameObject* ChildNamed(host::GameObject* parent, const std::string& name) {
    for (auto* t : parent->transform()->children())
        if (t->gameObject()->name() == name) return t->gameObject();
    return nullptr;
}

} // namespace

TEST(GameplayToolManager, RepairCreatesABadgeLabelWhenNeitherBadgeHasOne) {
    SparseButtons s;
    // With no label to copy from, the repair has to make one with its own defaults: size 28,
    // centred and stretched over the badge.
    s.tools->RepairToolButtonUI();
    auto* made = ChildNamed(s.shuffleBadge, "CountText");
    ASSERT_NE(made, nullptr);
    auto* text = made->GetComponent<host::ui::Text>();
    EXPECT_EQ(text, s.tools->shuffleCountText.get());
    EXPECT_EQ(text->fontSize, 28);
    EXPECT_EQ(text->alignment, host::ui::TextAnchor::MiddleCenter);
    EXPECT_FALSE(text->raycastTarget);
    EXPECT_EQ(text->text, "");
    EXPECT_EQ(host::ui::RectTransform::Of(made)->anchorMax().x, 1.f);
}

TEST(GameplayToolManager, RepairCopiesTheSiblingsBadgeLabelAndPriceParts) {
    SparseButtons s;
    // Name and size differ from those of a label made from scratch, CountText and 28, so a copy
    // can be told from a new one.
    host::ui::Text* model = Ui::Label(s.collectBadge, "Number", Placement::Fill(), "9", 33);
    s.tools->forceCollectCountText = model;
    s.tools->RepairToolButtonUI();
    auto* copy = ChildNamed(s.shuffleBadge, "Number");
    ASSERT_NE(copy, nullptr) << "copied with the same name";
    EXPECT_EQ(copy->GetComponent<host::ui::Text>()->fontSize, 33);
    EXPECT_EQ(s.tools->shuffleCountText.get(), copy->GetComponent<host::ui::Text>());
    EXPECT_EQ(s.tools->forceCollectCountText.get(), model) << "a label inside its badge is kept";

    ASSERT_NE(ChildNamed(s.shufflePrice, "PriceIcon"), nullptr);
    ASSERT_NE(ChildNamed(s.shufflePrice, "PriceText"), nullptr);
    // The two texts show different prices, so the copied part must be an object of its own and not
    // shared with the original.
    EXPECT_EQ(s.tools->shufflePriceText->text, "500");
    EXPECT_EQ(s.tools->forceCollectPriceText->text, "1000");
}

TEST(GameplayToolManager, RepairSetsUpTheReviveButton) {
    SparseButtons s;
    s.tools->RepairToolButtonUI();
    // The button was built with the caption Old at size 20, so both values show that an existing
    // label is restyled.
    auto* label = ChildNamed(s.revive, "Label")->GetComponent<host::ui::Text>();
    EXPECT_EQ(label->text, "Revive");
    EXPECT_EQ(label->fontSize, 56);
    EXPECT_EQ(label->fontStyle, host::ui::FontStyle::Bold);
    auto* priceRoot = ChildNamed(s.revive, "PriceRoot");
    auto* row = priceRoot->GetComponent<host::ui::HorizontalLayoutGroup>();
    EXPECT_EQ(row->childAlignment, host::ui::TextAnchor::MiddleCenter);
    // With both flags off the row only lines its children up and leaves their widths alone.
    EXPECT_FALSE(row->childControlWidth);
    EXPECT_FALSE(row->childForceExpandWidth);
    // The price row started empty, so its text and its icon were both added by the repair.
    auto* price = ChildNamed(priceRoot, "PriceText");
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->GetComponent<host::ui::Text>()->text, "1000");
    EXPECT_EQ(price->GetComponent<host::ui::Text>()->fontSize, 26);
    EXPECT_EQ(price->GetComponent<host::ui::Text>()->alignment, host::ui::TextAnchor::LowerCenter);
    EXPECT_NE(ChildNamed(priceRoot, "PriceIcon"), nullptr);
    EXPECT_FALSE(ChildNamed(s.revive, "PriceIcon")->activeSelf())
        << "a stray price icon directly on the button is hidden";
    EXPECT_TRUE(ChildNamed(priceRoot, "PriceIcon")->activeSelf());
}
