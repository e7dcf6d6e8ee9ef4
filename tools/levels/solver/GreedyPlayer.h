// A short-sighted player: taps a roll that a visible idle front holder can fill at once
// when there is one, otherwise the frontmost roll it can tap. Levels it loses are levels
// that need planning; the share of them measures the difficulty curve.
#pragma once

#include "levels/model/BoardModel.h"
#include "levels/model/LevelFile.h"

namespace tangle::levels {

struct GreedyResult {
    Outcome outcome = Outcome::Playing; // Playing at the end means it got stuck
    int taps = 0;
    bool Won() const { return outcome == Outcome::Won; }
};

GreedyResult PlayGreedy(const LevelData& level, const ModelOptions& options);

} // namespace tangle::levels
