/*
 * Checks run from the grid size to the blocks, and the first failure is returned as the reason.
 * The sides come first because the block test measures positions against them.
 */
#include "levelformat/LevelCheck.h"

#include <algorithm>

#include "levelformat/LevelLimits.h"

namespace tangle {

namespace {

std::string Side(const char* field, int value) {
    if (value >= 1 && value <= LevelLimits::MaxGridSide) return {};
    return std::string("gridSize.") + field + ": " + std::to_string(value) + " is outside 1 to " +
           std::to_string(LevelLimits::MaxGridSide);
}

bool OnGrid(const GridSize& grid, const Position& p) {
    return p.x >= 0 && p.y >= 0 && p.x < grid.x && p.y < grid.y;
}

} // namespace

std::string CheckLevel(const LevelData& level) {
    const GridSize grid = level.gridSize;
    // With both sides out of range, only x is reported.
    for (const std::string& fault : {Side("x", grid.x), Side("y", grid.y)})
        if (!fault.empty()) return fault;
    if (level.blocks.empty()) return "blocks: the level has none, so there is nothing to play";
    // One block on the grid is enough. On a 9 x 9 grid (8, 8) counts and (9, 0) does not; a block
    // without a position never counts.
    const bool anyOnGrid =
        std::any_of(level.blocks.begin(), level.blocks.end(),
                    [&](const BlockData& b) { return b.position && OnGrid(grid, *b.position); });
    if (!anyOnGrid)
        return "blocks: none of the " + std::to_string(level.blocks.size()) + " lies on the " +
               std::to_string(grid.x) + " x " + std::to_string(grid.y) + " grid";
    return {};
}

} // namespace tangle
