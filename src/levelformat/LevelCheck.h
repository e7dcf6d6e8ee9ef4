// LevelCheck: whether a level that was read can be played at all — a grid inside the limits
// and at least one block on it. The reader takes any text of the right shape; this is the rest.
// A block the board cannot build (outside the grid) is skipped when the level is built, and
// values the level rules read their own way (unknown block types, colour codes outside the
// palette, a pipe facing off the board) are played as those rules say; the authoring check of
// the level tools reports each of them.
#pragma once

#include <string>

#include "levelformat/LevelData.h"

namespace tangle {

// The reason the level cannot be played, naming the field, its value and the rule it breaks
// ("gridSize.x: 0 is outside 1 to 64"); empty when it can.
std::string CheckLevel(const LevelData& level);

} // namespace tangle
