#include "game/board/effects/RollPulse.h"

#include <cmath>

#include "game/board/rolls/Roll.h"
#include "host/engine/Engine.h"

namespace tangle {

void RollPulse::Play(Roll& roll) {
    auto* pulse = roll.GetComponent<RollPulse>();
    if (!pulse) pulse = roll.gameObject()->AddComponent<RollPulse>();
    pulse->parts_.Capture(*roll.transform());
    pulse->start_ = roll.engine().Time().time;
    pulse->running_ = true;
}

void RollPulse::Update() {
    if (!running_) return;
    auto* roll = GetComponent<Roll>();
    const float t = float(engine().Time().time - start_);
    if (!roll || roll->isMoved || t >= Duration) {
        Stop();
        return;
    }
    // Up quickly, down gently: a heartbeat rather than a wobble.
    const float k = t / Duration;
    const float swell = std::sin(host::Pi * std::sqrt(k));
    parts_.Grow(1 + Growth * swell);
}

void RollPulse::Stop() {
    parts_.Restore();
    running_ = false;
}

void RollPulse::OnDestroy() {
    Stop();
}

} // namespace tangle
