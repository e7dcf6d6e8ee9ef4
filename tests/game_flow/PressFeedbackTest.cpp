// Buttons of the level screen sink while pressed and spring back to exactly their size.
#include <gtest/gtest.h>

#include "app/GameplayScene.h"
#include "app/PressFeedback.h"
#include "game_flow/FlowWorld.h"
#include "host/input/Input.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Selectable.h"

using namespace tangle;
using tangle::testing::GameplayWorld;
namespace N = tangle::GameplayNames;

TEST(PressFeedback, ButtonSinksWhileHeldAndReturnsToItsSizeOnRelease) {
    GameplayWorld w("quick_win");
    w.Begin();
    host::GameObject* button = w.engine.Find(N::SettingsButton);
    ASSERT_NE(button->GetComponent<PressFeedback>(), nullptr);
    // The centre is taken once, at rest, and used for both press and release, so the two land on
    // the same spot.
    host::Vec2 at = host::ui::RectTransform::Of(button)->ScreenRect().center();

    host::Input::PostPointer({host::PointerEvent::Type::Down, at});
    // 0.3 seconds gives the sinking time to finish, so the scale can be compared with its final
    // value.
    w.engine.RunFor(0.3f, 1 / 60.f);
    EXPECT_FLOAT_EQ(button->transform()->localScale().x, PressFeedback::PressedScale);

    host::Input::PostPointer({host::PointerEvent::Type::Up, at});
    w.engine.Step(1 / 60.f);
    EXPECT_GT(button->transform()->localScale().x, PressFeedback::PressedScale)
        << "it starts back at once";
    w.engine.RunFor(0.3f, 1 / 60.f);
    // An exact comparison on purpose: a spring that only came close to full size would leave the
    // button slightly off after a press.
    EXPECT_EQ(button->transform()->localScale(), host::Vec3::One());
}

TEST(PressFeedback, ADisabledButtonDoesNotMove) {
    GameplayWorld w("quick_win");
    w.Begin();
    host::GameObject* button = w.engine.Find(N::ShuffleButton);
    // Switched off on the Selectable directly, with PressFeedback left in place, so the feedback
    // itself has to respect the state. The press is held for the same 0.3 seconds that fully sinks
    // an enabled button.
    button->GetComponent<host::ui::Selectable>()->interactable = false;
    host::Vec2 at = host::ui::RectTransform::Of(button)->ScreenRect().center();
    host::Input::PostPointer({host::PointerEvent::Type::Down, at});
    w.engine.RunFor(0.3f, 1 / 60.f);
    EXPECT_EQ(button->transform()->localScale(), host::Vec3::One());
    host::Input::PostPointer({host::PointerEvent::Type::Up, at});
    w.engine.Step(1 / 60.f);
}
