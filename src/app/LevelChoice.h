// LevelChoice: the level a headless driver (tangle-sim, tangle-game shot) plays — a shipped
// level by its index, or a level file played as the level at an index, which sets its number
// of containers and its belt.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/board/level/LevelFile.h"
#include "levelformat/LevelData.h"

namespace tangle {

// A file played at index N pads the level list to N + 1 entries, so the index stays modest.
inline constexpr int MaxLevelIndex = 9999;
// The most coins a driver may start with.
inline constexpr int MaxStartCoins = 1'000'000'000;

struct ChosenLevel {
    std::vector<LevelFile> levels; // the list to play: the shipped set, the file at its index
    LevelData level;               // the chosen level, read
};

// nullopt with the reason in `error` when the file cannot be read, the level does not parse,
// or there is no such shipped level.
std::optional<ChosenLevel> ChooseLevel(const std::optional<std::string>& file, int index,
                                       std::string& error);

// The index of the shipped level with the largest file: the busiest board, for the benchmarks
// that draw and play the worst case.
int BusiestShippedLevelIndex();

} // namespace tangle
