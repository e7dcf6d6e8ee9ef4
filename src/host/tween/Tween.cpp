/*
 * Builds tween states and hands out the handles that steer them. Each factory fills a state
 * through ForTransform or ForObject, then Start queues it with the TweenSystem of its key and
 * wraps the same shared state in a handle. Later setter calls therefore change the tween the
 * system is advancing. An empty handle is legal throughout: the setters and Kill do nothing on it.
 */
#include "host/tween/Tween.h"

#include <algorithm>

#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/tween/TweenState.h"
#include "host/tween/TweenSystem.h"

namespace host {

namespace {

using Kind = TweenState::Kind;

// A state aimed at a transform, keyed by its game object; null when there is none.
std::shared_ptr<TweenState> ForTransform(Transform* t, Kind kind, Vec3 end, float duration,
                                         bool local = false) {
    // A null transform is logged and yields a null state, which Start turns into an empty handle,
    // so a call chain on the result still works.
    if (!t) {
        Log::Error("A tween was asked for without a transform");
        return nullptr;
    }
    auto s = std::make_shared<TweenState>();
    s->kind = kind;
    s->transform = t;
    s->target = Ref<Object>(t->gameObject());
    s->key = t->gameObject();
    // Set apart from target because a weak reference to a destroyed object reads as null; this
    // flag tells "target gone" from "never had one".
    s->targeted = true;
    s->end = end;
    s->local = local;
    // Negative durations become 0, and such a tween ends on its first advance unless it loops
    // forever.
    s->duration = std::max(duration, 0.f);
    return s;
}

std::shared_ptr<TweenState> ForObject(Object* target, Kind kind, float duration) {
    auto s = std::make_shared<TweenState>();
    s->kind = kind;
    s->target = Ref<Object>(target);
    s->key = target;
    // With a null target the tween depends on no object's lifetime and ends only by finishing or
    // being killed.
    s->targeted = target != nullptr;
    s->duration = std::max(duration, 0.f);
    return s;
}

} // namespace

Tween Tween::Start(std::shared_ptr<TweenState> s) {
    if (!s) return Tween();
    // The system gets its own reference, so the tween keeps running when the caller drops the
    // handle.
    TweenSystem::For(s->key).Add(s);
    return Tween(std::move(s));
}

namespace {
// Position tweens: all axes (axis < 0) or one, in world or local space.
std::shared_ptr<TweenState> PositionState(Transform* t, Vec3 end, float duration, bool local,
                                          int axis) {
    auto s = ForTransform(t, Kind::Position, end, duration, local);
    // For a single axis the other components of end are mere filler: Apply writes back only the
    // chosen one.
    if (s) s->axis = axis;
    return s;
}
} // namespace

Tween Tween::Move(Transform* t, Vec3 end, float duration) {
    return Start(PositionState(t, end, duration, false, -1));
}
Tween Tween::MoveX(Transform* t, float end, float duration) {
    return Start(PositionState(t, {end, 0, 0}, duration, false, 0));
}
Tween Tween::MoveY(Transform* t, float end, float duration) {
    return Start(PositionState(t, {0, end, 0}, duration, false, 1));
}
Tween Tween::MoveZ(Transform* t, float end, float duration) {
    return Start(PositionState(t, {0, 0, end}, duration, false, 2));
}
Tween Tween::MoveLocal(Transform* t, Vec3 end, float duration) {
    return Start(PositionState(t, end, duration, true, -1));
}
Tween Tween::LocalMoveX(Transform* t, float end, float duration) {
    return Start(PositionState(t, {end, 0, 0}, duration, true, 0));
}
Tween Tween::LocalMoveY(Transform* t, float end, float duration) {
    return Start(PositionState(t, {0, end, 0}, duration, true, 1));
}
Tween Tween::LocalMoveZ(Transform* t, float end, float duration) {
    return Start(PositionState(t, {0, 0, end}, duration, true, 2));
}

Tween Tween::Jump(Transform* t, Vec3 end, float power, int jumps, float duration) {
    auto s = ForTransform(t, Kind::Jump, end, duration);
    if (s) {
        s->power = power;
        // At least one hop, so 0 or a negative count still gives an arc.
        s->jumps = std::max(jumps, 1);
    }
    return Start(std::move(s));
}

Tween Tween::Rotate(Transform* t, Vec3 euler, float duration, RotateMode mode) {
    auto s = ForTransform(t, Kind::Rotation, euler, duration);
    // The mode is read in Begin, where it decides whether the target angles are taken as given or
    // reached the short way round.
    if (s) s->mode = mode;
    return Start(std::move(s));
}
Tween Tween::LocalRotate(Transform* t, Vec3 euler, float duration, RotateMode mode) {
    auto s = ForTransform(t, Kind::Rotation, euler, duration, true);
    if (s) s->mode = mode;
    return Start(std::move(s));
}

Tween Tween::Scale(Transform* t, Vec3 end, float duration) {
    return Start(ForTransform(t, Kind::Scale, end, duration));
}
Tween Tween::Scale(Transform* t, float end, float duration) {
    return Scale(t, Vec3{end, end, end}, duration);
}

Tween Tween::PunchScale(Transform* t, Vec3 punch, float duration, int vibrato, float elasticity) {
    // Here end carries the punch vector, not a final scale; Begin turns it into segments and the
    // tween lands on its start scale.
    auto s = ForTransform(t, Kind::Punch, punch, duration);
    if (s) {
        s->vibrato = vibrato;
        s->elasticity = elasticity;
    }
    return Start(std::move(s));
}

Tween Tween::Float(Object* target, float from, float to, float duration,
                   std::function<void(float)> setter) {
    auto s = ForObject(target, Kind::Value, duration);
    // Unlike the transform tweens, the start is given here, so Begin has nothing to capture.
    s->startValue = from;
    s->endValue = to;
    s->setter = std::move(setter);
    return Start(std::move(s));
}

Tween Tween::Delay(Object* target, float seconds) {
    // The wait is the tween's duration, so a SetDelay on it adds to the wait and SetLoops
    // multiplies it.
    return Start(ForObject(target, Kind::Delay, seconds));
}

// ---------------------------------------------------------------- chaining

Tween Tween::SetEase(Ease ease) {
    if (state_) state_->ease = ease;
    return *this;
}

Tween Tween::SetDelay(float seconds) {
    // Ignored once the tween has begun, since its start value is captured by then. A second call
    // replaces the delay still left instead of adding to it.
    if (state_ && !state_->started) state_->delayLeft = std::max(seconds, 0.f);
    return *this;
}

Tween Tween::SetLoops(int loops, LoopType) {
    // Any negative count is stored as -1, and 0 counts as one pass. The loop type goes unread
    // because Restart is the only one.
    if (state_) state_->loops = loops < 0 ? -1 : std::max(loops, 1);
    return *this;
}

Tween Tween::SetUnscaled(bool unscaled) {
    if (state_) state_->unscaled = unscaled;
    return *this;
}

Tween Tween::OnUpdate(std::function<void()> callback) {
    // One slot: a new callback replaces the old. An ended tween takes none, because a callback
    // holding its own handle would form a reference cycle after the callbacks were released.
    if (state_ && state_->Alive()) state_->onUpdate = std::move(callback);
    return *this;
}

Tween Tween::OnComplete(std::function<void()> callback) {
    if (state_ && state_->Alive()) state_->onComplete = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    // Only marks the state as finished; the system drops it in a later Tweens phase, so this may
    // be called from within a callback.
    if (state_) state_->Stop(complete);
}

bool Tween::IsActive() const {
    return state_ && state_->Alive();
}

// ---------------------------------------------------------------- by target

int Tween::Kill(Object* target, bool complete) {
    if (!target) return 0;
    // Matches the key by address: a Float or Delay started on a component is found through that
    // component, not through its game object.
    return TweenSystem::For(target).Kill(target, complete);
}

int Tween::Kill(Transform* target, bool complete) {
    // ForTransform keys by game object, so the search must use that and not the transform itself.
    return target ? Kill(static_cast<Object*>(target->gameObject()), complete) : 0;
}

bool Tween::IsTweening(Object* target) {
    return target && TweenSystem::For(target).IsTweening(target);
}

bool Tween::IsTweening(Transform* target) {
    return target && IsTweening(static_cast<Object*>(target->gameObject()));
}

int Tween::ActiveCount() {
    return Engine::Current().Service<TweenSystem>().ActiveCount();
}

} // namespace host
