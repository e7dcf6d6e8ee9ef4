// Tween: a value that moves from where it is to where it should be over time, with an
// ease. A Tween is a small chainable handle to one running tween:
//
//   Tween::Jump(roll->transform(), slot, 4, 1, 0.4f).OnComplete([this] { Arrive(); });
//   Tween::Rotate(t, {0, 360, 0}, 1.f, RotateMode::FastBeyond360)
//       .SetEase(Ease::Linear).SetLoops(-1);
//
// Tweens belong to the engine of their target (see TweenSystem) and advance once per frame
// in the Tweens phase, in scaled time unless SetUnscaled(true). A tween captures its start
// value when it begins, after its delay, and lands exactly on its end value. It holds its
// target weakly: once the target is destroyed the tween ends without calling anything.
// A Transform's tweens are keyed by its GameObject, so Tween::Kill(gameObject) stops them.
#pragma once

#include <functional>
#include <memory>

#include "host/Math.h"
#include "host/tween/Ease.h"

namespace host {

class Object;
class Transform;
struct TweenState;

enum class RotateMode {
    Fast,          // each Euler axis the shortest way (at most 180°)
    FastBeyond360, // each Euler axis by exactly end − start, so 360 is a full turn
};

enum class LoopType {
    Restart, // every loop starts again from the start value
};

class Tween {
  public:
    Tween() = default;

    // World position.
    static Tween Move(Transform* t, Vec3 end, float duration);
    static Tween MoveX(Transform* t, float end, float duration);
    static Tween MoveY(Transform* t, float end, float duration);
    static Tween MoveZ(Transform* t, float end, float duration);
    // Local position.
    static Tween MoveLocal(Transform* t, Vec3 end, float duration);
    static Tween LocalMoveX(Transform* t, float end, float duration);
    static Tween LocalMoveY(Transform* t, float end, float duration);
    static Tween LocalMoveZ(Transform* t, float end, float duration);
    // A jump in world position: `jumps` hops of height `power` on the way to `end`.
    static Tween Jump(Transform* t, Vec3 end, float power, int jumps, float duration);
    // World (Rotate) or local (LocalRotate) Euler angles, in degrees.
    static Tween Rotate(Transform* t, Vec3 euler, float duration,
                        RotateMode mode = RotateMode::Fast);
    static Tween LocalRotate(Transform* t, Vec3 euler, float duration,
                             RotateMode mode = RotateMode::Fast);
    // Local scale.
    static Tween Scale(Transform* t, Vec3 end, float duration);
    static Tween Scale(Transform* t, float end, float duration);
    // A springy scale around the start scale that always ends where it began.
    static Tween PunchScale(Transform* t, Vec3 punch, float duration, int vibrato = 10,
                            float elasticity = 1);
    // Any float (colours, alphas, volumes): setter receives the value every frame.
    // The target may be null for a tween that belongs to nothing.
    static Tween Float(Object* target, float from, float to, float duration,
                       std::function<void(float)> setter);
    // Waits `seconds`, then completes: a timer with an OnComplete.
    static Tween Delay(Object* target, float seconds);

    // Configuration; each returns the handle so calls chain. Delay and ease only matter
    // before the tween begins and while it runs, respectively.
    Tween SetEase(Ease ease);
    Tween SetDelay(float seconds);
    // Plays `loops` times in all; −1 repeats forever.
    Tween SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween SetUnscaled(bool unscaled = true);
    Tween OnUpdate(std::function<void()> callback);
    Tween OnComplete(std::function<void()> callback);

    // Stops the tween where it is; with complete, it first jumps to its end value and
    // runs its OnComplete. A finished tween ignores it.
    void Kill(bool complete = false);
    // True while the tween has not finished, was not killed and its target exists.
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }

    // Every tween of a target (a Transform's tweens are keyed by its GameObject).
    // Returns how many were stopped.
    static int Kill(Object* target, bool complete = false);
    static int Kill(Transform* target, bool complete = false);
    static bool IsTweening(Object* target);
    static bool IsTweening(Transform* target);
    // Tweens alive in the current engine (running, delayed or waiting for their first frame).
    static int ActiveCount();

  private:
    explicit Tween(std::shared_ptr<TweenState> s) : state_(std::move(s)) {}
    static Tween Start(std::shared_ptr<TweenState> s);
    std::shared_ptr<TweenState> state_;
};

} // namespace host
