// BoardNames: the names that encode a board piece's cell ("Roll_3_4") and their reading back.
// Other pieces find each other by these names through the engine's name index.
#pragma once

#include <optional>
#include <string>

#include "game/board/model/BoardCell.h"
#include "host/engine/EngineFwd.h"

namespace tangle {

inline constexpr const char* RollPrefix = "Roll";
inline constexpr const char* PipePrefix = "Pipe";
inline constexpr const char* ObstaclePrefix = "Obstacle";
inline constexpr const char* TilePrefix = "Tile";
inline constexpr const char* ObstacleTag = "Obstacle";
inline constexpr const char* MovedRollName = "MovedRoll";
inline constexpr const char* MergeRingName = "RollMergeRing(Clone)";

// "<prefix>_<x>_<y>" in decimal.
std::string CellName(const char* prefix, int x, int y);
// The cell of a name split at "_" into at least three parts; nothing when parts 2 and 3 are
// not numbers.
std::optional<Cell> ParseCellName(const std::string& name);
// Whether a roll, obstacle or pipe stands on the cell.
bool IsCellOccupied(const host::Engine& engine, int x, int y);

} // namespace tangle
