#include "game/board/effects/RollMoment.h"

#include "game/board/rolls/Roll.h"
#include "host/engine/Engine.h"

namespace tangle {

void RollMoment::Begin(Roll& roll, float duration) {
    parts_.Capture(*roll.transform());
    start_ = roll.engine().Time().time;
    duration_ = duration;
    running_ = true;
}

void RollMoment::Update() {
    if (!running_) return;
    auto* roll = GetComponent<Roll>();
    const float t = float(engine().Time().time - start_);
    // A roll that leaves (a container freed meanwhile) flies with its parts in place.
    if (!roll || roll->isMoved || t >= duration_) {
        End();
        return;
    }
    Pose(t);
}

void RollMoment::End() {
    parts_.Restore();
    running_ = false;
    Ended();
}

void RollMoment::OnDestroy() {
    parts_.Restore();
    running_ = false;
}

} // namespace tangle
