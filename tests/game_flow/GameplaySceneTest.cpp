/*
 * Checks the assembled screens as a player meets them: the scene order, the camera's framing, the
 * panels' initial state and the buttons' response to the pointer. Where touch matters, a point is
 * computed from the layout or the camera and posted as pointer events, so anything covering the
 * target would make the test fail. Other tests click by object name, which is enough when only the
 * button's effect is in question.
 */
#include <gtest/gtest.h>

#include "app/GameplayScene.h"
#include "app/LevelScreen.h"
#include "app/Scenes.h"
#include "app/giftcode/GiftCodeView.h"
#include "app/screens/SettingView.h"
#include "game/board/construction/LevelSpawner.h"
#include "game/board/rolls/Roll.h"
#include "game/flow/GameManager.h"
#include "game_flow/FlowWorld.h"
#include "host/device/Screen.h"
#include "host/engine/Engine.h"
#include "host/input/Input.h"
#include "host/render/Camera.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/RectTransform.h"

using namespace tangle;
using tangle::testing::GameplayWorld;
namespace N = tangle::GameplayNames;

namespace {

// A press and release at a screen point, routed like the player's.
void PressAt(host::Engine& engine, host::Vec2 point) {
    // Both events are queued before a single step, so the whole press is handled within one frame.
    host::Input::PostPointer({host::PointerEvent::Type::Down, point});
    host::Input::PostPointer({host::PointerEvent::Type::Up, point});
    engine.Step(1 / 60.f);
}

// The object must exist and have a screen rectangle. The point is in the coordinates that PressAt
// posts.
host::Vec2 ScreenCentre(host::Engine& engine, const std::string& name) {
    auto rect = host::ui::RectTransform::Of(engine.Find(name))->ScreenRect();
    return rect.center();
}

} // namespace

// The scene changes one frame at a time: the first step makes Start active and the second
// Gameplay, at index 1. The steps are taken by hand because Load would run past both.
TEST(GameplayScene, StartSceneComesFirstAndGoesStraightToTheLevelScreen) {
    GameplayWorld w("quick_win");
    EXPECT_EQ(w.engine.SceneCount(), 2);
    LaunchApplication(w.engine);
    w.engine.Step(1 / 60.f);
    EXPECT_EQ(w.engine.ActiveSceneName(), "Start");
    w.engine.Step(1 / 60.f);
    EXPECT_EQ(w.engine.ActiveSceneName(), "Gameplay");
    EXPECT_EQ(w.engine.ActiveSceneIndex(), 1);
}

TEST(GameplayScene, CameraLooksDownAtBoardContainersAndColumnsFromBottomToTop) {
    GameplayWorld w("quick_win");
    w.Load();
    host::Camera* camera = host::Camera::main();
    ASSERT_NE(camera, nullptr);
    LevelSpawner& spawner = *w.flow().levelSpawner;
    // Projects a world point, checks that it lies strictly inside the screen and returns it for
    // the order checks. Screen y grows upwards here, so a smaller y means lower on the screen.
    auto onScreen = [&](host::Vec3 world) {
        host::Vec2 p = camera->WorldToScreenPoint(world);
        EXPECT_GT(p.x, 0.f);
        EXPECT_LT(p.x, float(host::Screen::width()));
        EXPECT_GT(p.y, 0.f);
        EXPECT_LT(p.y, float(host::Screen::height()));
        return p;
    };
    host::Vec2 board = onScreen(spawner.gridCenter->transform()->position());
    host::Vec2 containers = onScreen(spawner.rollContainerCenter->transform()->position());
    host::Vec2 columns = onScreen(spawner.columnCenter->transform()->position());
    EXPECT_LT(board.y, containers.y);
    EXPECT_LT(containers.y, columns.y);
    EXPECT_LT(board.y, host::Screen::height() * 0.5f) << "the board sits in the lower half";
}

TEST(GameplayScene, PlayerPressesStartAndTapsARollThroughThePointer) {
    GameplayWorld w("quick_win");
    w.Load();
    PressAt(w.engine, ScreenCentre(w.engine, N::StartButton));
    ASSERT_TRUE(w.flow().gameStarted) << "the start button took the press";
    host::GameObject* rollObject = w.engine.Find("Roll_0_1");
    ASSERT_NE(rollObject, nullptr);
    Roll* roll = rollObject->GetComponent<Roll>();
    // Aims half a unit above the roll's origin and projects that point through the camera, since
    // the press has to land on the roll's tap target as seen on screen.
    host::Vec2 at = host::Camera::main()->WorldToScreenPoint(rollObject->transform()->position() +
                                                             host::Vec3{0, 0.5f, 0});
    PressAt(w.engine, at);
    EXPECT_TRUE(roll->isMoved) << "the press reached the roll's tap target";
}

// The panels must be inactive and also below full size, because the pop-in grows them to a scale
// of 1 when they open.
TEST(GameplayScene, EveryPanelStartsHiddenAtItsPopInScale) {
    GameplayWorld w("quick_win");
    w.Load();
    for (const char* panel : {N::WinPanel, N::RetryPanel, N::ComingSoonPanel}) {
        host::GameObject* object = w.engine.FindIncludingInactive(panel);
        ASSERT_NE(object, nullptr) << panel;
        EXPECT_FALSE(object->activeSelf()) << panel;
        EXPECT_LT(object->transform()->localScale().x, 1.f) << panel;
    }
    EXPECT_FALSE(w.Visible(N::SpinWheelPanel));
    EXPECT_FALSE(w.Visible(N::ToolInputBlocker));
    EXPECT_EQ(w.coinsLabel->text, "$100");
}

TEST(GameplayScene, SettingsButtonUsesTheInstalledOpener) {
    GameplayWorld w("quick_win");
    w.Begin();
    int opened = 0;
    w.flow().openSettingView = [&opened] { ++opened; };
    EXPECT_TRUE(w.Click(N::SettingsButton));
    // Removing the opener must leave the button clickable, while the counter stays at 1.
    w.flow().openSettingView = nullptr;
    EXPECT_TRUE(w.Click(N::SettingsButton)) << "without an opener it only clicks";
    EXPECT_EQ(opened, 1);
    // One click from the start button in Begin and two from the settings button make three.
    EXPECT_EQ(w.audio().CountPlays("Click"), 3u);
}

TEST(GameplayScene, TheTopBarsButtonsAnswerThePointerBeforeAndAfterStart) {
    GameplayWorld w("quick_win");
    w.Load();
    // Pairs each button with a check that its panel is open and a way to close it. Plain function
    // pointers suffice because the lambdas capture nothing.
    struct Button {
        const char* name;
        bool (*opened)(host::Engine&);
        void (*close)();
    };
    const Button buttons[] = {
        {N::SpinWheelButton,
         [](host::Engine& e) {
             host::GameObject* panel = e.FindIncludingInactive(N::SpinWheelPanel);
             return panel && panel->activeInHierarchy();
         },
         [] { GameManager::Instance()->SetActiveSpinWheelPanel(false); }},
        {N::SettingsButton, [](host::Engine&) { return SettingView::IsOpen(); },
         [] { SettingView::CloseView(); }},
        {N::GiftCodeButton, [](host::Engine&) { return GiftCodeView::IsOpen(); },
         [] { GiftCodeView::CloseView(); }},
    };
    // Both rounds use the same world: the first with the start panel still up, the second after
    // Start has been clicked.
    for (bool started : {false, true}) {
        if (started) {
            ASSERT_TRUE(w.Click(N::StartButton));
        }
        w.engine.RunFor(0.5f);
        for (const Button& b : buttons) {
            SCOPED_TRACE(std::string(b.name) + (started ? " after Start" : " before Start"));
            PressAt(w.engine, ScreenCentre(w.engine, b.name));
            w.engine.Step(1 / 60.f);
            EXPECT_TRUE(b.opened(w.engine)) << "a press on the button reaches it";
            // Each panel is closed before the next press. One left open could cover another
            // button, or make its own check pass in the second round without a press having
            // reached it.
            b.close();
            w.engine.Step(1 / 60.f);
        }
    }
}
