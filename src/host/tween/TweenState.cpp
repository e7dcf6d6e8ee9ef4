/*
 * Steps one tween through its life: it waits out the delay, captures the start value, then writes
 * eased values to the transform or setter until the loops are used up. Advance drives this through
 * Begin, Apply and Finish, while Stop ends it early. Begin must come before Apply because it fills
 * from, to and the punch segments. Once finished is set or the target is gone, Advance and Stop do
 * nothing.
 */
#include "host/tween/TweenState.h"

#include <cmath>

#include "host/objects/Transform.h"
#include "host/time/Clock.h"

namespace host {

namespace {

constexpr double Slack = Clock::Slack;

float& Axis(Vec3& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// end − start taken the short way round, in [-180, 180].
float ShortestTurn(float start, float end) {
    float d = Repeat360(end - start);
    // From 10 to 350 the difference is 340, which is over 180, so the turn becomes -20.
    return d > 180.f ? d - 360.f : d;
}

Vec3 Position(const Transform& t, bool local) {
    return local ? t.localPosition() : t.position();
}

void SetPosition(Transform& t, bool local, Vec3 p) {
    if (local)
        t.SetLocalPosition(p);
    else
        t.SetPosition(p);
}

} // namespace

void TweenState::Begin() {
    started = true;
    switch (kind) {
    case Kind::Position:
    case Kind::Jump:
        from = Position(*transform, local);
        to = end;
        break;
    case Kind::Rotation: {
        from = local ? transform->localEulerAngles() : transform->eulerAngles();
        if (mode == RotateMode::FastBeyond360)
            to = end;
        else
            to = from + Vec3{ShortestTurn(from.x, end.x), ShortestTurn(from.y, end.y),
                             ShortestTurn(from.z, end.z)};
        break;
    }
    case Kind::Scale:
        from = transform->localScale();
        to = end;
        break;
    case Kind::Punch:
        from = transform->localScale();
        punch = PunchSegments(end, duration, vibrato, elasticity);
        break;
    case Kind::Value:
    case Kind::Delay:
        break;
    }
}

void TweenState::Apply(float t, bool atEnd) {
    const float p = atEnd ? 1.f : Evaluate(ease, t);
    switch (kind) {
    case Kind::Position: {
        Vec3 v = atEnd ? to : Vec3::Lerp(from, to, p);
        if (axis < 0) {
            SetPosition(*transform, local, v);
        } else {
            // Only this axis: the others may be moved by someone else meanwhile.
            Vec3 now = Position(*transform, local);
            Axis(now, axis) = Axis(v, axis);
            SetPosition(*transform, local, now);
        }
        break;
    }
    case Kind::Jump: {
        Vec3 v = atEnd ? to : Vec3::Lerp(from, to, p);
        if (!atEnd) v.y += power * JumpArc(p, jumps);
        transform->SetPosition(v);
        break;
    }
    case Kind::Rotation: {
        // Ends on end, not to: a Fast turn from 350 to 10 interpolates towards 370, yet must
        // finish on the angles asked for.
        Vec3 e = atEnd ? end : Vec3::Lerp(from, to, p);
        if (local)
            transform->SetLocalEulerAngles(e);
        else
            transform->SetEulerAngles(e);
        break;
    }
    case Kind::Scale:
        transform->SetLocalScale(atEnd ? to : Vec3::Lerp(from, to, p));
        break;
    case Kind::Punch: {
        // The spring is timed linearly; the ease shapes each of its segments.
        Ease segmentEase = ease == Ease::Unset ? Ease::OutQuad : ease;
        transform->SetLocalScale(atEnd ? from : from + PunchOffset(punch, t, segmentEase));
        break;
    }
    case Kind::Value:
        if (setter) setter(atEnd ? endValue : startValue + (endValue - startValue) * p);
        break;
    case Kind::Delay:
        break;
    }
}

void TweenState::Advance(double dt) {
    if (!Alive()) return;
    if (delayLeft > 0) {
        delayLeft -= dt;
        if (delayLeft > Slack) return;
        dt = -delayLeft; // the part of the frame after the delay ran out
        delayLeft = 0;
    }
    if (!started) Begin();
    // Kept apart because the code below divides by duration. A finite tween ends on its first
    // step; an endless one rewrites its end value.
    if (duration <= 0) {
        if (loops >= 0) return Finish();
        Apply(1, true);
        if (onUpdate) onUpdate();
        return;
    }
    elapsed += dt;
    if (elapsed + Slack < duration) {
        Apply(float(elapsed / duration), false);
    } else {
        // A long step can cover several loops: with duration 0.5 and elapsed 1.2, passes is 2 and
        // 0.2 carries over. Slack can count a pass slightly early, so the remainder is held at
        // zero or above.
        auto passes = (long long)((elapsed + Slack) / duration);
        if (loops >= 0 && completedLoops + passes >= loops) return Finish();
        completedLoops += passes;
        elapsed = std::max(0.0, elapsed - double(passes) * duration);
        Apply(float(elapsed / duration), false);
    }
    if (onUpdate) onUpdate();
}

void TweenState::Finish() {
    Apply(1, true);
    // Set before the callbacks, so a Stop made inside one finds the tween no longer alive.
    finished = true;
    if (onUpdate) onUpdate();
    // The update callback may have destroyed the target: then nothing more is called.
    if (targeted && !target) return;
    if (auto done = std::move(onComplete)) done();
}

void TweenState::Stop(bool complete) {
    if (!Alive()) return;
    if (!complete) {
        finished = true;
        return;
    }
    // A tween stopped during its delay has captured nothing yet, and Apply would write the initial
    // to instead of end.
    if (!started) Begin();
    Apply(1, true);
    finished = true;
    if (auto done = std::move(onComplete)) done();
}

// A callback that captures a Tween handle forms a shared_ptr cycle with this state; clearing it
// lets the state be freed.
void TweenState::ReleaseCallbacks() {
    onUpdate = nullptr;
    onComplete = nullptr;
    setter = nullptr;
}

} // namespace host
