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

// What the player can see of a colour's holders: 10 for each idle front holder of that colour
// whose colour shows, 1 for each visible holder right behind a front one.
int VisibleFit(const BoardModel& m, int color);

GreedyResult PlayGreedy(const LevelData& level, const ModelOptions& options);

} // namespace tangle::levels
