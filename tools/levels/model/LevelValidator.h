// Checks a parsed level against what a shipped level must be: in bounds, one piece a cell,
// known colour codes, pipes and connected pairs that make sense, and colours in balance
// (three knot holders for every roll of a colour, pipe emissions included).
#pragma once

#include "levels/model/LevelFile.h"

#include <map>
#include <string>
#include <vector>

namespace tangle::levels {

// Largest board the tools accept.
constexpr int MaxGridSide = 16;

// Per colour code: rolls on the board plus pipe emissions, and knot holders in the columns.
struct ColorBalance {
    int rolls = 0;
    int holders = 0;
};
std::map<int, ColorBalance> CountColors(const LevelData& level);

// Every fault found, each a sentence naming the piece; empty when the level is sound.
std::vector<std::string> ValidateLevel(const LevelData& level);

} // namespace tangle::levels
