#include "game/board/effects/RollPulse.h"

#include <cmath>

#include "game/board/rolls/Roll.h"

namespace tangle {

void RollPulse::Play(Roll& roll) {
    auto* pulse = roll.GetComponent<RollPulse>();
    if (!pulse) pulse = roll.gameObject()->AddComponent<RollPulse>();
    pulse->Begin(roll, Duration);
}

// Up quickly, down gently: a heartbeat rather than a wobble.
void RollPulse::Pose(float t) {
    const float swell = std::sin(host::Pi * std::sqrt(t / Duration));
    parts_.Grow(1 + Growth * swell);
}

} // namespace tangle
