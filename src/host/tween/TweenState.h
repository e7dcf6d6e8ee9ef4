// TweenState: one tween's data and its per-frame step. Shared by the Tween handles that
// refer to it and by the TweenSystem that advances it; not for game code (use Tween).
#pragma once

#include <functional>
#include <vector>

#include "host/Math.h"
#include "host/objects/Object.h"
#include "host/tween/Ease.h"
#include "host/tween/Tween.h"
#include "host/tween/TweenShapes.h"

namespace host {

struct TweenState {
    enum class Kind { Position, Jump, Rotation, Scale, Punch, Value, Delay };

    Kind kind = Kind::Delay;
    // The target: a tween with one ends silently when it is destroyed.
    Ref<Object> target;
    const Object* key = nullptr;
    bool targeted = false;
    Transform* transform = nullptr; // valid while target is

    // What was asked for.
    bool local = false;
    int axis = -1; // single-axis moves: 0, 1 or 2
    Vec3 end{};
    float endValue = 0;
    float startValue = 0;
    float power = 0;
    int jumps = 1;
    int vibrato = 10;
    float elasticity = 1;
    RotateMode mode = RotateMode::Fast;
    std::function<void(float)> setter;

    float duration = 0;
    double delayLeft = 0;
    Ease ease = Ease::Unset;
    int loops = 1; // < 0: forever
    bool unscaled = false;

    std::function<void()> onUpdate, onComplete;

    // Progress.
    long long createdFrame = 0;
    bool started = false;
    bool finished = false;
    double elapsed = 0; // within the current loop
    long long completedLoops = 0;

    // Captured when the tween begins.
    Vec3 from{}, to{};
    std::vector<PunchSegment> punch;

    bool Alive() const { return !finished && (!targeted || bool(target)); }
    // One frame of dt seconds.
    void Advance(double dt);
    // Ends the tween; with complete, at its end value and with its OnComplete.
    void Stop(bool complete);
    // Drops the callbacks (they may hold handles to this very state).
    void ReleaseCallbacks();

  private:
    void Begin();
    void Apply(float t, bool atEnd);
    void Finish();
};

} // namespace host
