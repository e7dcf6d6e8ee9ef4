/*
 * Lays out the board's tiles and walls and answers lookups by cell. Build must run before
 * BuildWalls, which reads its edges and height from the placed tiles rather than working them out
 * again. Lookups go through Contains, so a cell outside the grid gives no tile instead of an
 * invalid index. Both building steps take the same layout and size, and the walls fit the tiles
 * only if these match.
 */
#include "game/board/construction/TileGrid.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "game/board/construction/BoardNames.h"
#include "host/Log.h"
#include "host/engine/Engine.h"

namespace tangle {

using host::Log;
using host::Vec3;

namespace {

std::string SizeText(const char* before, GridSize size) {
    return before + std::to_string(size.x) + "x" + std::to_string(size.y);
}

// "1.5" rather than "1.500000", as the level screen's log reads it.
std::string FloatText(float value) {
    std::string text = std::to_string(value);
    // The cut stops at the last character that is not a zero, so "10.000000" becomes "10." and
    // then "10"; the zero before the point survives.
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

} // namespace

void TileGrid::Build(const TileGridLayout& layout, GridSize size) {
    Log::Info(SizeText("Creating grid: ", size));
    // Every cell starts as an empty reference, so a tile that fails to instantiate leaves a gap
    // that TileAt reports as none. Negative sizes are clamped to zero because the cast to size_t
    // would turn them into huge counts.
    columns_.assign(std::size_t(std::max(size.x, 0)), Column(std::size_t(std::max(size.y, 0))));
    const Vec3 g = layout.center;
    const float t = layout.tileSpacing;
    for (int x = 0; x < size.x; ++x) {
        for (int y = 0; y < size.y; ++y) {
            // Half the grid's span is taken off the centre, so the tiles lie evenly around it:
            // four columns spaced 1 apart around x = 0 stand at -1.5, -0.5, 0.5 and 1.5. Row 0 has
            // the lowest z when the spacing is positive.
            Vec3 at{g.x - t * float(size.x - 1) * 0.5f + t * float(x), g.y,
                    g.z - t * float(size.y - 1) * 0.5f + t * float(y)};
            host::GameObject* tile =
                layout.engine.Instantiate(layout.tileTemplate, at, host::Quat::Identity(),
                                          layout.owner, CellName(TilePrefix, x, y));
            if (!tile) continue;
            columns_[std::size_t(x)][std::size_t(y)] = tile;
        }
    }
    Log::Info(SizeText("Generated grid: ", size));
}

void TileGrid::BuildWalls(const TileGridLayout& layout, GridSize size) const {
    if (size.x < 1 || size.y < 1) {
        Log::Error(SizeText("Invalid grid size: ", size));
        return;
    }
    try {
        // Both helpers throw instead of returning null, so one catch below ends the work at the
        // first missing tile or wall.
        auto tileAt = [&](int x, int y) -> Vec3 {
            host::GameObject* tile = TileAt(x, y);
            if (!tile)
                throw std::runtime_error("the tile of cell (" + std::to_string(x) + ", " +
                                         std::to_string(y) + ") does not exist");
            return tile->transform()->position();
        };
        auto wallAt = [&](Vec3 at, float yaw) {
            host::GameObject* wall = layout.engine.Instantiate(
                layout.wallTemplate, at, host::Quat::Euler(0, yaw, 0), layout.owner);
            if (!wall) throw std::runtime_error("the wall template does not exist");
            return wall->transform();
        };
        Vec3 first = tileAt(0, 0);
        float minX = first.x;
        float maxX = tileAt(size.x - 1, 0).x;
        float minZ = first.z;
        float h = first.y;
        float t = layout.tileSpacing;
        float w = layout.wallSpacing;
        float gz = layout.center.z;
        // Tile positions are centres, so half a spacing leads to the outer edge of the board.
        float left = minX - 0.5f * t;
        float right = maxX + 0.5f * t;

        // With the board's edge at -2 and a wall spacing of 0.5, the wall stands at x = -2.2. The
        // right wall mirrors this with the opposite sign and yaw.
        host::Transform* leftWall = wallAt({left - (w - 0.3f), h, gz - 0.1f}, 90);
        Vec3 scale = leftWall->localScale();
        // The quarter turn lays the wall's local x along the board's depth, so x is the axis to
        // stretch; the template's height and thickness are kept.
        leftWall->SetLocalScale({float(size.y), scale.y, scale.z});

        host::Transform* rightWall = wallAt({right + (w - 0.3f), h, gz - 0.1f}, -90);
        scale = rightWall->localScale();
        rightWall->SetLocalScale({float(size.y), scale.y, scale.z});

        // One wall model serves all three walls, so the back wall is stretched along its own
        // length (x) to span the board and both side walls.
        host::Transform* backWall =
            wallAt({(left + right) * 0.5f, h, minZ - 0.5f * t - (w - 0.2f)}, 0);
        scale = backWall->localScale();
        backWall->SetLocalScale({(right - left) + 2 * t, scale.y, scale.z});

        Log::Info("Generated 3 boundary walls with consistent " + FloatText(w) +
                  " spacing from grid");
    } catch (const std::exception& e) {
        Log::Error(std::string("Error generating boundaries: ") + e.what());
    }
}

bool TileGrid::Contains(int x, int y) const {
    return x >= 0 && y >= 0 && std::size_t(x) < columns_.size() &&
           std::size_t(y) < columns_[std::size_t(x)].size();
}

host::GameObject* TileGrid::TileAt(int x, int y) const {
    return Contains(x, y) ? columns_[std::size_t(x)][std::size_t(y)].get() : nullptr;
}

// The origin is also a possible tile position, so callers that must tell a missing tile apart
// should ask TileAt.
Vec3 TileGrid::WorldPosition(int x, int y) const {
    host::GameObject* tile = TileAt(x, y);
    return tile ? tile->transform()->position() : Vec3{};
}

host::Quat TileGrid::Facing(Position step) {
    if (step.x == 0 && step.y == -1) return host::Quat::Euler(0, 180, 0);
    if (step.x == 1 && step.y == 0) return host::Quat::Euler(0, 90, 0);
    if (step.x == -1 && step.y == 0) return host::Quat::Euler(0, -90, 0);
    return host::Quat::Identity();
}

} // namespace tangle
