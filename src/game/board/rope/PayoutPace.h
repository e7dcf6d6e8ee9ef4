// PayoutPace: how fast the board's time-driven payout runs. While the player still has rolls
// to tap every rope move and check keeps its normal length; once the model says only the
// payout is left, no tap can change the outcome, and the rest of the rope pays out (and the
// checks that follow each transfer run) FinalPayoutPace times faster, so the level ends soon
// after the last tap that mattered. The last roll gone, the checks that declare the win keep
// that pace: nothing is left for them to wait for.
#pragma once

#include "game/board/model/BoardModel.h"

namespace tangle {

inline constexpr float FinalPayoutPace = 40.f;

inline float PayoutPace(const BoardModel& model) {
    return model.OnlyPayoutLeft() || !model.AnyRollLeft() ? FinalPayoutPace : 1.f;
}

} // namespace tangle
