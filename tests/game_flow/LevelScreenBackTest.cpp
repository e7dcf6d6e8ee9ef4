/*
 * Checks on the real level screen that Escape and a press outside a panel's card leave the panel
 * just as its own back button would. A table tells for each panel how to open it, how to see that
 * it is open and what must hold once it is left, and one loop plays each entry with both inputs,
 * each time in a new world. Panels that lead to a level rebuild the screen, which shows as a
 * GameManager other than the one held before. Two more tests cover the wheel, where a prize on
 * show takes a step of its own, and the bare board, where Escape must change nothing.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/GameplayScene.h"
#include "app/LevelScreen.h"
#include "app/giftcode/GiftCodeView.h"
#include "app/screens/SettingView.h"
#include "app/screens/WheelScreen.h"
#include "app/shop/CoinShopScreen.h"
#include "game/flow/GameManager.h"
#include "game_flow/FlowWorld.h"
#include "host/store/Prefs.h"

using namespace tangle;
using tangle::testing::Fixture;
using tangle::testing::GameplayWorld;

namespace N = tangle::GameplayNames;

namespace {

// A press near the screen's corner, outside every panel's card.
void PressOutside(GameplayWorld& w) {
    // Down and up are at the same point, which makes a press and not a drag. Both are posted
    // before the frames that handle them.
    host::Input::PostPointer({host::PointerEvent::Type::Down, {3, 3}});
    host::Input::PostPointer({host::PointerEvent::Type::Up, {3, 3}});
    w.Frame(2);
}

void Escape(GameplayWorld& w) {
    w.PressKey(host::Key::Escape);
}

// The level screen was built anew after `before`.
void ExpectNewScreen(GameplayWorld& w, const host::Ref<GameManager>& before) {
    // The instance is looked up on every try because there may be none between two screens. A
    // pointer other than `before` proves the change, and IsBuilt holds the caller back until the
    // new screen can be asked about its panels.
    ASSERT_TRUE(w.engine.RunUntil(
        [&] {
            GameManager* flow = GameManager::Instance(w.engine);
            return flow && flow != before.get() && LevelScreen::IsBuilt(w.engine);
        },
        2.f));
}

// One row of the table: `open` starts from a level in play, and `isOpen` is checked before any
// input is sent, so a panel that never opened cannot pass as closed.
struct PanelCase {
    const char* what;
    std::vector<LevelFile> levels;
    int level;
    std::function<void(GameplayWorld&)> open;
    std::function<bool(GameplayWorld&)> isOpen;
    // What the panel's own back button does, checked after leaving the screen `before`.
    std::function<void(GameplayWorld&, const host::Ref<GameManager>& before)> expectLeft;
    // A text field that has the focus takes the first Escape to end its edit.
    int escapes = 1;
};

// Fits quick_win only, whose second tap wins the level.
void Win(GameplayWorld& w) {
    ASSERT_TRUE(w.Tap(0, 1));
    w.Settle();
    ASSERT_TRUE(w.Tap(1, 1));
    w.Settle();
}

// Fits quick_loss only, whose fourth tap loses the level.
void Lose(GameplayWorld& w) {
    for (int x = 0; x < 4; ++x) {
        ASSERT_TRUE(w.Tap(x, 0));
        w.Settle();
    }
}

std::vector<PanelCase> PanelCases() {
    // The order matters: quick_win is level 0, so winning it must lead to levelNo 1.
    const std::vector<LevelFile> two = {Fixture("quick_win"), Fixture("quick_loss")};
    auto visible = [](const char* name) {
        // Captures the pointer by value, because the helper's parameter is gone by the time the
        // case runs.
        return [name](GameplayWorld& w) { return w.Visible(name); };
    };
    auto click = [](const char* name) {
        return [name](GameplayWorld& w) { ASSERT_TRUE(w.Click(name)); };
    };
    auto closed = [](bool (*isOpen)()) {
        return [isOpen](GameplayWorld& w, const host::Ref<GameManager>&) {
            // These views get half a second to go away before they are asked whether they are
            // still open.
            w.engine.RunFor(0.5f);
            EXPECT_FALSE(isOpen());
        };
    };
    return {
        {"win panel: on to the next level", two, 0, Win, visible(N::WinPanel),
         [](GameplayWorld& w, const host::Ref<GameManager>& before) {
             ExpectNewScreen(w, before);
             EXPECT_EQ(w.flow().levelNo, 1);
         }},
        {"lost panel: the level again",
         {Fixture("quick_loss")},
         0,
         Lose,
         visible(N::RetryPanel),
         [](GameplayWorld& w, const host::Ref<GameManager>& before) {
             ExpectNewScreen(w, before);
             EXPECT_EQ(w.flow().levelNo, 0);
             EXPECT_TRUE(w.Visible(N::StartPanel));
         }},
        {"coming-soon panel: the last level again",
         std::vector<LevelFile>(840, Fixture("quick_win")), 839,
         [](GameplayWorld& w) {
             // Index 839 is the last of the 840 levels, so a win has no next level to offer.
             // Calling Win directly spares playing the board.
             w.flow().Win();
             w.Settle();
         },
         visible(N::ComingSoonPanel),
         [](GameplayWorld& w, const host::Ref<GameManager>& before) {
             ExpectNewScreen(w, before);
             EXPECT_EQ(w.flow().levelNo, 839);
         }},
        {"wheel panel", two, 0, click(N::SpinWheelButton), visible(N::SpinWheelPanel),
         [](GameplayWorld& w, const host::Ref<GameManager>&) {
             w.Frame(2);
             EXPECT_FALSE(w.Visible(N::SpinWheelPanel));
         }},
        {"coin shop", two, 0, click(N::ShopButton),
         [](GameplayWorld&) { return CoinShopScreen::IsOpen(); }, closed(&CoinShopScreen::IsOpen)},
        {"settings", two, 0, click(N::SettingsButton),
         [](GameplayWorld&) { return SettingView::IsOpen(); }, closed(&SettingView::IsOpen)},
        {"gift code", two, 0, click(N::GiftCodeButton),
         [](GameplayWorld&) { return GiftCodeView::IsOpen(); }, closed(&GiftCodeView::IsOpen), 2},
    };
}

} // namespace

TEST(LevelScreenBack, EscapeAndAPressOutsideLeaveEveryPanelAsItsBackButtonDoes) {
    for (const PanelCase& c : PanelCases()) {
        for (bool escape : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (escape ? ", Escape" : ", press outside"));
            GameplayWorld w(c.levels, c.level);
            w.Begin();
            c.open(w);
            w.engine.RunFor(0.6f);
            ASSERT_TRUE(c.isOpen(w));
            // Taken before the input, since leaving the panel may replace the flow it points to.
            host::Ref<GameManager> before(&w.flow());
            // The gift code panel needs two Escapes, one to end the edit and one to close; a press
            // outside is sent once for every panel.
            for (int i = 0; i < (escape ? c.escapes : 1); ++i)
                escape ? Escape(w) : PressOutside(w);
            c.expectLeft(w, before);
        }
    }
}

TEST(LevelScreenBack, AWheelPrizeOnShowIsCollectedBeforeTheWheelCloses) {
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "press outside");
        GameplayWorld w("quick_win");
        w.Begin();
        ASSERT_TRUE(w.Click(N::SpinWheelButton));
        ASSERT_TRUE(w.Click(WheelNames::FreeSpinButton));
        // The spin has to run out before the prize shows, so the wait allows up to 20 seconds.
        ASSERT_TRUE(w.engine.RunUntil([&w] { return w.Visible(WheelNames::PrizePanel); }, 20.f));
        // The prize is already in the balance while it is on show, so collecting it must not add
        // coins a second time.
        const int paid = w.Coins();
        // The first input takes away the prize panel alone; the same input again, below, closes
        // the wheel.
        escape ? Escape(w) : PressOutside(w);
        EXPECT_FALSE(w.Visible(WheelNames::PrizePanel)) << "collected";
        EXPECT_TRUE(w.Visible(N::SpinWheelPanel));
        EXPECT_EQ(w.Coins(), paid);
        escape ? Escape(w) : PressOutside(w);
        EXPECT_FALSE(w.Visible(N::SpinWheelPanel));
    }
}

TEST(LevelScreenBack, EscapeOnTheBoardWhilePlayingLeavesNothing) {
    GameplayWorld w("quick_win");
    w.Begin();
    // The reference turns false once its object is destroyed, which is how a reload of the scene
    // would show up.
    host::Ref<GameManager> screen(&w.flow());
    Escape(w);
    w.engine.RunFor(0.3f);
    EXPECT_TRUE(screen) << "no scene load";
    EXPECT_TRUE(w.flow().gameStarted);
}
