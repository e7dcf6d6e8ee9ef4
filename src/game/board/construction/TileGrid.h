// TileGrid: the board's cells — one tile per cell of the level's grid, centred on the grid
// centre, and the walls on its left, right and back sides (the front row stays open). It
// answers where a cell lies in the world and which way a one-cell step faces.
#pragma once

#include <cstddef>
#include <vector>

#include "host/Math.h"
#include "host/engine/EngineFwd.h"
#include "host/engine/Templates.h"
#include "host/objects/GameObject.h"
#include "levelformat/LevelData.h"

namespace tangle {

// What tiles and walls are made from and where they go.
struct TileGridLayout {
    host::Engine& engine;
    host::Transform* owner; // owns the tiles and walls
    host::Vec3 center;
    float tileSpacing;
    float wallSpacing; // gap parameter of the walls
    const host::Template& tileTemplate;
    const host::Template& wallTemplate;
};

class TileGrid {
  public:
    using Column = std::vector<host::Ref<host::GameObject>>; // [y]

    // One tile per cell, named by its cell, replacing the grid this one held.
    void Build(const TileGridLayout& layout, GridSize size);
    // The three walls around the built tiles. A missing tile or wall is logged and ends the
    // walls there; the ones already placed stay.
    void BuildWalls(const TileGridLayout& layout, GridSize size) const;
    void Clear() { columns_.clear(); }

    // The tiles by column: grid[x][y].
    bool empty() const { return columns_.empty(); }
    std::size_t size() const { return columns_.size(); }
    const Column& operator[](std::size_t x) const { return columns_[x]; }

    // Whether (x, y) is a cell of the built grid.
    bool Contains(int x, int y) const;
    // The tile of a cell, or none.
    host::GameObject* TileAt(int x, int y) const;
    // The world position of a cell's tile; the origin outside the grid or without a tile.
    host::Vec3 WorldPosition(int x, int y) const;

    // The yaw of a one-cell step: (0, 1) 0°, (0, −1) 180°, (1, 0) +90°, (−1, 0) −90°; any other
    // step faces as (0, 1).
    static host::Quat Facing(Position step);

  private:
    std::vector<Column> columns_; // [x][y]
};

} // namespace tangle
