#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/tween/Tween.h"
#include "host/tween/TweenShapes.h"

using namespace host;

namespace {

constexpr float Dt = 1.f / 60.f;

struct TweenFixture : ::testing::Test {
    Engine engine;
    GameObject* obj = GameObject::Create("Roll");
    Transform* t = obj->transform();
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Step(Dt);
    }
};

using TweenTest = TweenFixture;

void ExpectVec(Vec3 got, Vec3 want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// Degrees equal up to a whole number of turns.
void ExpectAngle(float got, float want, float tol = 0.05f) {
    float d = Repeat360(got - want);
    EXPECT_LT(std::min(d, 360.f - d), tol) << got << " vs " << want;
}

class Spawner : public ComponentOf<Spawner> {
  public:
    std::function<void()> once;
    void Update() override {
        if (once) std::exchange(once, nullptr)();
    }
};

} // namespace

TEST(Ease, SamplePointsMatchTheirCurves) {
    struct Case {
        Ease ease;
        float t, want;
    };
    const float s = 1.70158f;
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::Unset, 0.5f, 0.75f}, // the default is OutQuad
        {Ease::OutQuad, 0.25f, 0.4375f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutQuart, 0.25f, 0.03125f},
        {Ease::InOutQuart, 0.75f, 0.96875f},
        {Ease::InBack, 0.5f, 0.25f * ((s + 1) * 0.5f - s)},
        {Ease::OutBack, 0.5f, 0.25f * ((s + 1) * -0.5f + s) + 1},
        {Ease::Flash, 0.3f, 0.3f},
        {Ease::Flash, 0.8f, 0.8f},
        {Ease::InSine, 0.5f, 1 - std::cos(Pi / 4)},
        {Ease::OutSine, 0.5f, std::sin(Pi / 4)},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 0.9f, 0.988125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InOutSine, 0.25f, 0.5f * (1 - std::cos(Pi / 4))},
        {Ease::InOutBack, 0.25f, 0.125f * ((s * 1.525f + 1) * 0.5f - s * 1.525f)},
        {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::InElastic, 0.5f, -0.015625f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.want, 1e-5f) << int(c.ease) << " at " << c.t;
}

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (int e = int(Ease::Unset); e <= int(Ease::Flash); ++e) {
        EXPECT_NEAR(Evaluate(Ease(e), 0), 0, 1e-6f) << e;
        EXPECT_NEAR(Evaluate(Ease(e), 1), 1, 1e-5f) << e;
        EXPECT_NEAR(Evaluate(Ease(e), 2), 1, 1e-5f) << e; // clamped
    }
}

TEST(Ease, BackCurvesOvershoot) {
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0);
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1);
}

TEST_F(TweenTest, EveryKindLandsExactlyOnItsEndAtItsLastFrame) {
    struct Case {
        const char* name;
        std::function<Tween(Transform*)> make;
        std::function<Vec3(Transform*)> read;
        Vec3 want;
    };
    auto pos = [](Transform* x) { return x->position(); };
    auto scale = [](Transform* x) { return x->localScale(); };
    const std::vector<Case> cases = {
        {"Move",
         [](Transform* x) {
             return Tween::Move(x, {1.3f, -2.7f, 0.1f}, 0.4f);
         },
         pos,
         {1.3f, -2.7f, 0.1f}},
        {"MoveLocal",
         [](Transform* x) {
             return Tween::MoveLocal(x, {3.1f, 0.7f, 9}, 0.4f);
         },
         [](Transform* x) { return x->localPosition(); },
         {3.1f, 0.7f, 9}},
        {"MoveX", [](Transform* x) { return Tween::MoveX(x, 7.7f, 0.4f); }, pos, {7.7f, 1, 2}},
        {"MoveY", [](Transform* x) { return Tween::MoveY(x, 7.7f, 0.4f); }, pos, {5, 7.7f, 2}},
        {"LocalMoveZ",
         [](Transform* x) { return Tween::LocalMoveZ(x, 0.3f, 0.4f); },
         pos,
         {5, 1, 0.3f}},
        {"Scale",
         [](Transform* x) { return Tween::Scale(x, 0.8f, 0.4f).SetEase(Ease::OutBack); },
         scale,
         {0.8f, 0.8f, 0.8f}},
        {"Jump",
         [](Transform* x) {
             return Tween::Jump(x, {-1, 0.5f, 4}, 4, 1, 0.4f);
         },
         pos,
         {-1, 0.5f, 4}},
        {"Punch",
         [](Transform* x) {
             return Tween::PunchScale(x, {0.4f, 0.4f, 0.4f}, 0.4f, 7);
         },
         scale,
         {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t->SetPosition({5, 1, 2});
        t->SetLocalScale({1, 1, 1});
        int completions = 0;
        Tween tw = c.make(t).SetEase(Ease::InBack).OnComplete([&] { ++completions; });
        Frames(23);
        EXPECT_EQ(completions, 0);
        EXPECT_TRUE(tw.IsActive());
        Frames(1);
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(tw.IsActive());
        Vec3 got = c.read(t);
        EXPECT_EQ(got, c.want) << got.x << "," << got.y << "," << got.z;
        Frames(3);
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    Tween::MoveX(t, 10, 1);
    engine.RunFor(0.5f);
    EXPECT_NEAR(t->position().x, 7.5f, 1e-3f);
}

TEST_F(TweenTest, SingleAxisMoveLeavesTheOtherAxesToOthers) {
    Tween::MoveZ(t, 6, 0.5f).SetEase(Ease::Linear);
    Frames(15);
    t->SetPosition({2, 3, t->position().z});
    Frames(15);
    EXPECT_EQ(t->position(), (Vec3{2, 3, 6}));
}

TEST(TweenShapes, PunchSegmentsFollowTheSpring) {
    // vibrato 10 over 1 s: ten segments, the i-th lasting in proportion to i + 1.
    auto seg = PunchSegments({1, 0, 0}, 1, 10, 0.5f);
    ASSERT_EQ(seg.size(), 10u);
    EXPECT_NEAR(seg[0].end, 1.f / 55, 1e-6f);
    EXPECT_NEAR(seg[1].end, 3.f / 55, 1e-6f);
    EXPECT_EQ(seg[9].end, 1.f);
    const float want[] = {1, -0.45f, 0.8f, -0.35f, 0.6f, -0.25f, 0.4f, -0.15f, 0.2f, 0};
    for (size_t i = 0; i < 10; ++i)
        EXPECT_NEAR(seg[i].target.x, want[i], 1e-5f) << i;
    // Too few oscillations for the time still make two segments: out and back.
    auto two = PunchSegments({0.4f, 0.4f, 0.4f}, 0.4f, 7, 1);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NEAR(two[0].end, 1.f / 3, 1e-6f);
    EXPECT_EQ(two[1].target, Vec3::Zero());
}

TEST(TweenShapes, PunchOffsetPassesThroughEachTargetAndEndsAtZero) {
    auto seg = PunchSegments({0, 2, 0}, 1, 4, 1);
    for (size_t i = 0; i + 1 < seg.size(); ++i) {
        // Just before a segment ends the offset is (almost) its target.
        Vec3 at = PunchOffset(seg, seg[i].end - 1e-5f, Ease::OutQuad);
        ExpectVec(at, seg[i].target, 1e-3f);
    }
    EXPECT_EQ(PunchOffset(seg, 1, Ease::OutQuad), Vec3::Zero());
    EXPECT_EQ(PunchOffset(seg, 0, Ease::OutQuad), Vec3::Zero());
}

TEST_F(TweenTest, PunchSwingsOutAndReturnsExactlyToItsStart) {
    t->SetLocalScale({1.5f, 0.7f, 1});
    float peak = 0;
    Tween::PunchScale(t, {0.4f, 0.4f, 0.4f}, 0.4f, 7, 1).OnUpdate([&] {
        peak = std::max(peak, t->localScale().x - 1.5f);
    });
    Frames(24);
    EXPECT_NEAR(peak, 0.4f, 0.01f);
    EXPECT_EQ(t->localScale(), (Vec3{1.5f, 0.7f, 1}));
    EXPECT_FALSE(Tween::IsTweening(t));
}

TEST(TweenShapes, JumpArcPeaksMidHop) {
    EXPECT_EQ(JumpArc(0.5f, 1), 1.f);
    EXPECT_EQ(JumpArc(0, 1), 0.f);
    EXPECT_EQ(JumpArc(1, 1), 0.f);
    EXPECT_NEAR(JumpArc(0.25f, 2), 1, 1e-6f);
    EXPECT_NEAR(JumpArc(0.5f, 2), 0, 1e-6f);
    EXPECT_NEAR(JumpArc(0.25f, 1), 0.75f, 1e-6f); // OutQuad half-hop at its middle
}

TEST_F(TweenTest, JumpPeaksAtItsArcHeightMidHopAndEndsAtItsEnd) {
    t->SetPosition({0, 1, 0});
    Tween::Jump(t, {4, 3, -2}, 4, 1, 1).SetEase(Ease::Linear);
    engine.RunFor(0.5f);
    // Half way along, half the rise in y, plus the full arc height.
    ExpectVec(t->position(), {2, 1 + 1 + 4, -1}, 1e-3f);
    engine.RunFor(0.5f);
    EXPECT_EQ(t->position(), (Vec3{4, 3, -2}));
}

TEST_F(TweenTest, JumpWithTheDefaultEaseStillPeaksAtItsPower) {
    float top = 0;
    Tween::Jump(t, {3, 0, 0}, 4, 1, 0.4f).OnUpdate([&] { top = std::max(top, t->position().y); });
    Frames(24);
    EXPECT_NEAR(top, 4, 0.02f);
    EXPECT_EQ(t->position(), (Vec3{3, 0, 0}));
}

TEST_F(TweenTest, RotateBeyond360MakesAFullTurn) {
    Tween::LocalRotate(t, {0, 360, 0}, 1, RotateMode::FastBeyond360).SetEase(Ease::Linear);
    engine.RunFor(0.25f);
    ExpectAngle(t->localEulerAngles().y, 90);
    engine.RunFor(0.25f);
    ExpectAngle(t->localEulerAngles().y, 180);
    engine.RunFor(0.25f);
    ExpectAngle(t->localEulerAngles().y, 270);
    engine.RunFor(0.25f);
    EXPECT_FALSE(Tween::IsTweening(t));
    EXPECT_LT(Quat::Angle(t->localRotation(), Quat::Identity()), 0.01f);
}

TEST_F(TweenTest, FastRotationTakesTheShortWayPerAxis) {
    t->SetEulerAngles({0, 30, 0});
    // 30 → 300 is 270° one way and 90° the other.
    Tween::Rotate(t, {0, 300, 0}, 1, RotateMode::Fast).SetEase(Ease::Linear);
    engine.RunFor(0.5f);
    ExpectAngle(t->eulerAngles().y, 345);
    engine.RunFor(0.5f);
    ExpectAngle(t->eulerAngles().y, 300);
}

TEST_F(TweenTest, InfiniteRestartLoopsKeepSpinningUntilKilled) {
    int completions = 0;
    Tween::LocalRotate(t, {0, 360, 0}, 0.5f, RotateMode::FastBeyond360)
        .SetEase(Ease::Linear)
        .SetLoops(-1)
        .OnComplete([&] { ++completions; });
    engine.RunFor(10.25f);
    EXPECT_TRUE(Tween::IsTweening(t));
    ExpectAngle(t->localEulerAngles().y, 180); // a quarter of a second into a loop
    EXPECT_EQ(Tween::Kill(obj), 1);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(Tween::IsTweening(t));
}

TEST_F(TweenTest, FiniteLoopsRestartFromTheStartAndCompleteOnce) {
    int completions = 0;
    Tween::MoveX(t, 4, 0.5f).SetEase(Ease::Linear).SetLoops(3).OnComplete([&] { ++completions; });
    engine.RunFor(1.25f); // a half into the third loop
    EXPECT_NEAR(t->position().x, 2, 1e-3f);
    engine.RunFor(0.25f - Dt);
    EXPECT_EQ(completions, 0);
    engine.Step(Dt);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(t->position().x, 4);
}

TEST_F(TweenTest, KillOfATargetStopsAllItsTweensWithoutCompleting) {
    int completions = 0;
    Tween::Move(t, {5, 5, 5}, 1).OnComplete([&] { ++completions; });
    Tween::Scale(t, 3, 1).OnComplete([&] { ++completions; });
    auto* other = GameObject::Create("Other");
    Tween::MoveX(other->transform(), 1, 0.2f);
    Frames(10);
    Vec3 where = t->position();
    EXPECT_EQ(Tween::Kill(t), 2);
    Frames(60);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(t->position(), where);
    EXPECT_EQ(other->transform()->position().x, 1); // untouched by the kill
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndCompletes) {
    int completions = 0;
    Tween tw = Tween::Move(t, {5, 5, 5}, 1).SetDelay(3).OnComplete([&] { ++completions; });
    Frames(2);
    tw.Kill(true);
    EXPECT_EQ(t->position(), (Vec3{5, 5, 5}));
    EXPECT_EQ(completions, 1);
    tw.Kill(true); // already over
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedCallsNothing) {
    struct Holder : ComponentOf<Holder> {};
    auto* holder = obj->AddComponent<Holder>();
    int calls = 0;
    Tween::Move(t, {1, 1, 1}, 0.5f).OnUpdate([&] { ++calls; }).OnComplete([&] { ++calls; });
    Tween::Float(holder, 0, 1, 0.5f, [&](float) { ++calls; }).OnComplete([&] { ++calls; });
    Tween::Delay(obj, 0.2f).OnComplete([&] { ++calls; });
    Frames(3);
    int before = calls;
    EXPECT_GT(before, 0);
    engine.Destroy(obj);
    EXPECT_EQ(Tween::ActiveCount(), 0);
    Frames(60);
    EXPECT_EQ(calls, before);
}

TEST_F(TweenTest, AnUpdateThatDestroysTheTargetPreventsTheCompletion) {
    bool completed = false;
    Tween::Scale(t, 2, 0.1f)
        .OnUpdate([&] {
            if (t && obj->transform()->localScale().x == 2) engine.Destroy(obj);
        })
        .OnComplete([&] { completed = true; });
    Frames(10);
    EXPECT_FALSE(completed);
}

TEST_F(TweenTest, DelayWaitsThenStartsFromWhereTheTargetIsThen) {
    Tween::MoveX(t, 10, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear);
    Frames(15);
    t->SetPosition({6, 0, 0}); // moved during the delay
    Frames(15);
    EXPECT_EQ(t->position().x, 6);
    Frames(15);
    EXPECT_NEAR(t->position().x, 8, 1e-3f);
    Frames(14);
    EXPECT_TRUE(Tween::IsTweening(t));
    Frames(1);
    EXPECT_EQ(t->position().x, 10);
}

TEST_F(TweenTest, StaggeredDelaysKeepTheirExactOffsets) {
    // Like a pile of coins: tween i starts after 0.1·i seconds.
    std::vector<long long> doneAt(4, -1);
    for (int i = 0; i < 4; ++i)
        Tween::Delay(obj, 0.3f).SetDelay(0.1f * float(i)).OnComplete([&, i] {
            doneAt[size_t(i)] = engine.FrameCount();
        });
    Frames(40);
    EXPECT_EQ(doneAt, (std::vector<long long>{18, 24, 30, 36}));
}

TEST_F(TweenTest, ATweenStartedInOnCompleteAdvancesFromTheNextFrame) {
    long long firstDone = -1, secondDone = -1;
    Tween::MoveX(t, 1, 0.1f).OnComplete([&] {
        firstDone = engine.FrameCount();
        Tween::MoveX(t, 2, 0.1f).SetEase(Ease::Linear).OnComplete([&] {
            secondDone = engine.FrameCount();
        });
        EXPECT_EQ(Tween::ActiveCount(), 1);
    });
    Frames(6);
    EXPECT_EQ(firstDone, 6);
    EXPECT_EQ(t->position().x, 1); // the new tween has not moved yet
    Frames(3);
    EXPECT_NEAR(t->position().x, 1.5f, 1e-3f);
    Frames(3);
    EXPECT_EQ(secondDone, 12);
    EXPECT_EQ(t->position().x, 2);
}

TEST_F(TweenTest, ATweenStartedInAnUpdateCoversItsDurationFromThatFrame) {
    auto* spawner = obj->AddComponent<Spawner>();
    long long doneAt = -1;
    spawner->once = [&] {
        Tween::Delay(obj, 0.1f).OnComplete([&] { doneAt = engine.FrameCount(); });
    };
    Frames(10);
    EXPECT_EQ(doneAt, 7); // made in frame 1, 0.1 s later is frame 7
}

TEST_F(TweenTest, UnscaledTweensRunWhileTimeIsStopped) {
    auto* other = GameObject::Create("Other");
    Time::SetTimeScale(0);
    bool done = false;
    Tween::Float(nullptr, 0, 1, 0.5f, [](float) {}).SetUnscaled().OnComplete([&] { done = true; });
    Tween::MoveX(other->transform(), 3, 0.5f);
    Frames(30);
    EXPECT_TRUE(done);
    EXPECT_EQ(other->transform()->position().x, 0);
    EXPECT_TRUE(Tween::IsTweening(other->transform()));
}

TEST_F(TweenTest, FloatTweensFeedTheirSetterAndEndExactly) {
    std::vector<float> seen;
    Tween::Float(obj, 1, 0, 0.1f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
    Frames(10);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_NEAR(seen[2], 0.5f, 1e-4f);
    EXPECT_EQ(seen.back(), 0.f);
}

TEST_F(TweenTest, OnUpdateRunsEveryFrameOfTheTween) {
    int updates = 0;
    Tween::Rotate(t, {0, 0, -3600}, 0.5f).SetEase(Ease::InOutQuart).OnUpdate([&] { ++updates; });
    Frames(40);
    EXPECT_EQ(updates, 30);
}

TEST_F(TweenTest, ACallbackMayKillItsOwnTweenAndHoldItsHandle) {
    auto handle = std::make_shared<Tween>();
    int updates = 0;
    *handle = Tween::MoveX(t, 1, 1).OnUpdate([&updates, handle] {
        if (++updates == 3) handle->Kill();
    });
    Frames(10);
    EXPECT_EQ(updates, 3);
    EXPECT_FALSE(handle->IsActive());
}

TEST_F(TweenTest, TweensBelongToTheEngineOfTheirTarget) {
    Engine second; // now current
    int completions = 0;
    Tween::MoveX(t, 1, 0.1f).OnComplete([&] { ++completions; });
    for (int i = 0; i < 10; ++i)
        second.Step(Dt);
    EXPECT_EQ(completions, 0);
    Frames(6);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, AMissingTransformGivesAnInactiveHandle) {
    LogCapture capture;
    Tween tw = Tween::Move(nullptr, {1, 1, 1}, 1).SetEase(Ease::Linear).OnComplete([] {});
    EXPECT_FALSE(tw.IsActive());
    tw.Kill(true);
    EXPECT_EQ(Tween::ActiveCount(), 0);
    EXPECT_TRUE(capture.Contains("A tween was asked for without a transform"));
}

TEST_F(TweenTest, TweensOfAChildEndWhenItsParentIsDestroyed) {
    auto* ring = GameObject::Create("Ring", t);
    bool completed = false;
    Tween::Scale(ring->transform(), 3, 0.5f).OnComplete([&] { completed = true; });
    Frames(5);
    engine.Destroy(obj);
    EXPECT_FALSE(Tween::IsTweening(ring->transform()));
    Frames(60);
    EXPECT_FALSE(completed);
}
