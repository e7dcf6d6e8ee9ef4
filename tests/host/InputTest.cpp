/*
 * Feeds key, text and pointer events into the input system and checks what game code sees after
 * the engine steps. Key and pointer events are posted first and take effect in the next step,
 * while typed text can be taken without one. A pointer press goes to the interface handler first
 * and, if not consumed, becomes a ray from the main camera that taps the nearest target hit. The
 * last tests call a target's ray check and tap directly, without a camera or posted events.
 */
#include <gtest/gtest.h>

#include "host/device/Screen.h"
#include "host/engine/Engine.h"
#include "host/input/Input.h"
#include "host/input/TapTarget.h"
#include "host/render/Camera.h"

using namespace host;

namespace {

// A world with a camera at the origin looking along +z and tap targets on its axis, so the centre
// of the screen hits every target and a press near the edge hits none.
struct PointerScene {
    Engine engine;
    std::vector<std::string> taps;
    const Vec2 centre{270, 480};
    // On the same height as the centre but 250 pixels to its left, far enough for the ray to miss
    // the unit boxes used here.
    const Vec2 beside{20, 480};

    PointerScene() {
        auto* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>();
    }
    TapTarget* Target(const std::string& name, Vec3 position, Vec3 size = {1, 1, 1}) {
        auto* g = GameObject::Create(name);
        g->transform()->SetPosition(position);
        auto* t = g->AddComponent<TapTarget>();
        t->size = size;
        // Copies the name, because the parameter is a reference that may be gone when the tap
        // comes.
        t->onTap = [this, name] { taps.push_back(name); };
        return t;
    }
    // Both events are handled within a single step, so each call is one complete press.
    void Press(Vec2 at) {
        Input::PostPointer({PointerEvent::Type::Down, at});
        Input::PostPointer({PointerEvent::Type::Up, at});
        engine.Step(1 / 60.f);
    }
};

} // namespace

TEST(Input, KeyDownLastsExactlyOneFrame) {
    Engine engine;
    Input::PressKey(Key::F1);
    EXPECT_FALSE(Input::GetKeyDown(Key::F1)); // not before the frame that reads it
    engine.Step(1 / 60.f);
    EXPECT_TRUE(Input::GetKeyDown(Key::F1));
    EXPECT_TRUE(Input::GetKey(Key::F1));
    EXPECT_FALSE(Input::GetKeyDown(Key::F2));
    engine.Step(1 / 60.f);
    EXPECT_FALSE(Input::GetKeyDown(Key::F1));
    EXPECT_TRUE(Input::GetKey(Key::F1));
    // The key was never released, so this must not raise the down flag again.
    Input::PressKey(Key::F1); // a repeat while held is not a new press
    engine.Step(1 / 60.f);
    EXPECT_FALSE(Input::GetKeyDown(Key::F1));
    Input::ReleaseKey(Key::F1);
    engine.Step(1 / 60.f);
    EXPECT_TRUE(Input::GetKeyUp(Key::F1));
    EXPECT_FALSE(Input::GetKey(Key::F1));
    engine.Step(1 / 60.f);
    EXPECT_FALSE(Input::GetKeyUp(Key::F1));
}

TEST(Input, APressAndReleaseBetweenTwoFramesStillCountsAsDown) {
    Engine engine;
    Input::PressKey(Key::Space);
    // Both edges are reported for the same frame, while GetKey gives the final state, which is up.
    // Looking only at the state at each step would lose the press.
    Input::ReleaseKey(Key::Space);
    engine.Step(1 / 60.f);
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
    EXPECT_TRUE(Input::GetKeyUp(Key::Space));
    EXPECT_FALSE(Input::GetKey(Key::Space));
}

TEST(Input, KeyDownIsSeenByUpdate) {
    struct Reader : ComponentOf<Reader> {
        int seen = 0;
        // Adds one for every frame in which the flag is set, so a flag lasting longer than one
        // frame would push the count above 1.
        void Update() override { seen += Input::GetKeyDown(Key::Escape); }
    };
    Engine engine;
    auto* reader = GameObject::Create("R")->AddComponent<Reader>();
    engine.Step(1 / 60.f);
    Input::PressKey(Key::Escape);
    engine.RunFor(0.5f);
    EXPECT_EQ(reader->seen, 1);
}

TEST(Input, TypedTextIsTakenOnce) {
    Engine engine;
    Input::TypeText("gift");
    Input::TypeText("-ÇODE");
    // Pieces are joined in the order typed, and taking the text clears it.
    EXPECT_EQ(Input::TakeTypedText(), "gift-ÇODE");
    EXPECT_EQ(Input::TakeTypedText(), "");
}

TEST(Input, TheNearerOfTwoTargetsInLineIsTapped) {
    PointerScene s;
    s.Target("far", {0, 0, 10});
    // Created second but closer, so distance decides and not the order of creation.
    s.Target("near", {0, 0, 5});
    s.Press(s.centre);
    EXPECT_EQ(s.taps, std::vector<std::string>{"near"});
}

TEST(Input, APressBesideEveryTargetTapsNone) {
    PointerScene s;
    s.Target("far", {0, 0, 10});
    s.Target("near", {0, 0, 5});
    s.Press(s.beside);
    EXPECT_TRUE(s.taps.empty());
}

TEST(Input, TheInterfaceHandlerSeesEveryEventAndConsumesAPress) {
    PointerScene s;
    s.Target("roll", {0, 0, 5});
    std::vector<PointerEvent::Type> seen;
    bool consume = true;
    Input::SetInterfaceHandler([&](const PointerEvent& e) {
        seen.push_back(e.type);
        return consume;
    });
    s.Press(s.centre);
    // The handler returned true, so the target got nothing, although the handler saw the release
    // as well as the press. Returning false lets the next press through.
    EXPECT_TRUE(s.taps.empty());
    EXPECT_EQ(seen, (std::vector{PointerEvent::Type::Down, PointerEvent::Type::Up}));
    consume = false;
    s.Press(s.centre);
    EXPECT_EQ(s.taps, std::vector<std::string>{"roll"});
}

TEST(Input, OnlyPressesTapAndOnlyInTheNextFrame) {
    PointerScene s;
    s.Target("roll", {0, 0, 5});
    Input::PostPointer({PointerEvent::Type::Move, s.centre});
    Input::PostPointer({PointerEvent::Type::Scroll, s.centre, 2});
    Input::PostPointer({PointerEvent::Type::Up, s.centre});
    s.engine.Step(1 / 60.f);
    EXPECT_TRUE(s.taps.empty());
    Input::PostPointer({PointerEvent::Type::Down, s.centre});
    // Posting alone taps nothing; the event waits for the step.
    EXPECT_TRUE(s.taps.empty());
    s.engine.Step(1 / 60.f);
    EXPECT_EQ(s.taps.size(), 1u);
    // No Up has followed the last Down, so the pointer still counts as held.
    EXPECT_TRUE(Input::pointerHeld());
    EXPECT_EQ(Input::pointerPosition(), s.centre);
}

TEST(Input, HiddenDisabledAndDestroyedTargetsAreNotTapped) {
    PointerScene s;
    auto* hidden = s.Target("hidden", {0, 0, 3});
    auto* disabled = s.Target("disabled", {0, 0, 4});
    auto* destroyed = s.Target("destroyed", {0, 0, 5});
    s.Target("behind", {0, 0, 9});
    // Each of the three stands in front of "behind" and is ruled out differently: inactive object,
    // disabled component, destroyed object. One still taking part would catch the press.
    hidden->gameObject()->SetActive(false);
    disabled->SetEnabled(false);
    s.engine.Destroy(destroyed->gameObject());
    s.Press(s.centre);
    EXPECT_EQ(s.taps, std::vector<std::string>{"behind"});
    // Being hidden is not permanent: once active again, the target at 3 is the nearest and wins.
    hidden->gameObject()->SetActive(true);
    s.Press(s.centre);
    EXPECT_EQ(s.taps, (std::vector<std::string>{"behind", "hidden"}));
}

TEST(Input, NoMainCameraMeansNoTaps) {
    PointerScene s;
    s.Target("roll", {0, 0, 5});
    s.engine.Destroy(GameObject::Find("Main Camera"));
    s.Press(s.centre);
    EXPECT_TRUE(s.taps.empty());
}

TEST(Input, ACopiedTargetIsTappableOnItsOwn) {
    PointerScene s;
    auto* original = s.Target("roll", {0, 0, 9});
    auto* copy = s.engine.Instantiate(original->gameObject(), {0, 0, 4}, Quat::Identity());
    // Its own handler makes the journal show which target was hit.
    copy->GetComponent<TapTarget>()->onTap = [&s] { s.taps.push_back("copy"); };
    // Removing the original must not take the copy's registration with it.
    s.engine.Destroy(original->gameObject());
    s.Press(s.centre);
    EXPECT_EQ(s.taps, std::vector<std::string>{"copy"});
}

TEST(TapTarget, HitsTheBoxInItsObjectsSpace) {
    Engine engine;
    auto* parent = GameObject::Create("Board");
    parent->transform()->SetLocalScale({2, 2, 2});
    auto* g = GameObject::Create("Roll", parent->transform());
    g->transform()->SetLocalPosition({0, 0, 5});
    g->transform()->SetLocalEulerAngles({0, 45, 0});
    auto* t = g->AddComponent<TapTarget>();
    t->center = {0, 1, 0};
    t->size = {1, 1, 1};
    // World: the box centre is at (0, 2, 10), turned 45° about y, each side 2 units long, so
    // its corner reaches sqrt(2) from the centre along x.
    struct Case {
        // The directions are unit vectors, so distances are in world units, although the box is
        // defined in a space scaled by 2. A distance left in local units would be 3.5 instead of 7
        // for the ray from above.
        Vec3 origin, direction;
        std::optional<float> distance;
    };
    const float corner = std::sqrt(2.f);
    // The nearest corner lies at 10 - 1.414 = 8.586. The faces recede at 45°, so a ray at x = 1.3
    // travels 1.3 further and hits at 9.886, while x = 1.5 passes beyond the side corner at 1.414.
    // Vertically the box spans 1 to 3, so 3.1 misses, and a ray falling from 10 meets the top
    // after 7.
    const Case cases[] = {
        {{0, 2, 0}, {0, 0, 1}, 10 - corner}, // straight at the front corner
        {{1.3f, 2, 0}, {0, 0, 1}, 10 - (corner - 1.3f)},
        {{1.5f, 2, 0}, {0, 0, 1}, std::nullopt}, // past the corner
        {{0, 3.1f, 0}, {0, 0, 1}, std::nullopt}, // above the box
        {{0, 0, 0}, {0, 0, 1}, std::nullopt},    // where the box would be without its centre
        {{0, 2, 10}, {1, 0, 0}, 0.f},            // starting inside
        {{0, 2, 20}, {0, 0, 1}, std::nullopt},   // behind the ray
        {{0, 10, 10}, {0, -1, 0}, 7.f},          // from above
    };
    for (const Case& c : cases) {
        auto hit = t->Raycast({c.origin, c.direction});
        // Stops the test on a mismatch, since the lines below read both values.
        ASSERT_EQ(hit.has_value(), c.distance.has_value())
            << c.origin.x << "," << c.origin.y << "," << c.origin.z;
        if (hit) {
            EXPECT_NEAR(*hit, *c.distance, 1e-4f);
        }
    }
}

TEST(TapTarget, TapCallsItsHandlerEvenIfTheHandlerDestroysIt) {
    Engine engine;
    auto* t = GameObject::Create("Roll")->AddComponent<TapTarget>();
    int calls = 0;
    t->Tap(); // no handler: nothing happens
    t->onTap = [&] {
        ++calls;
        // Destroys the owner of the handler that is still running, so Tap must not rely on the
        // target once the handler returns.
        engine.Destroy(t->gameObject());
    };
    t->Tap();
    EXPECT_EQ(calls, 1);
    // No step has run, so the target must leave the input system's list as soon as it is
    // destroyed.
    EXPECT_EQ(Input::Of(engine).TargetCount(), 0u);
}
