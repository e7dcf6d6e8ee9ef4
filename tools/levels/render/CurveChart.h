// A picture of a level set's difficulty curve from its check reports: rolls per level, the
// mechanics each level uses, the container count, and the share of levels the greedy
// player loses (a running share over 40 levels).
#pragma once

#include "levels/check/Checker.h"
#include "levels/render/Canvas.h"

#include <vector>

namespace tangle::levels {

Canvas RenderCurveChart(const std::vector<LevelReport>& reports);

} // namespace tangle::levels
