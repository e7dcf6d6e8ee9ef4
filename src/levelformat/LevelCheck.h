// LevelCheck: whether a level that was read is one the board can build — a grid inside the
// limits, every block on it, a known block type, colours of the palette, every pipe facing a
// cell of the board. The reader takes any text of the right shape; this is the rest.
#pragma once

#include <string>

#include "levelformat/LevelData.h"

namespace tangle {

// The first fault of the level, naming the field, its value and the rule it breaks ("blocks[3]
// .position: (7, 2) is outside the 5 x 4 grid"); empty when there is none.
std::string CheckLevel(const LevelData& level);

} // namespace tangle
