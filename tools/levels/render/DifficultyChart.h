// A picture of a set's difficulty: the target win rate and the measured one per level over the
// whole set, and a close-up of a few blocks where the staircase of climbs, spikes and reliefs
// can be read level by level.
#pragma once

#include "levels/check/DifficultyTable.h"
#include "levels/render/Canvas.h"

#include <vector>

namespace tangle::levels {

struct DifficultyChartOptions {
    int closeUpFirst = 400; // first level of the close-up
    int closeUpLevels = 60;
};

Canvas RenderDifficultyChart(const std::vector<DifficultyRow>& rows,
                             const DifficultyChartOptions& options = {});

} // namespace tangle::levels
