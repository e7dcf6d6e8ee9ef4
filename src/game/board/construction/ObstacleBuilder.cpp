/*
 * Places one obstacle per call at the x and z of its tile, ignoring the tile's height, and marks
 * the cell as taken in the board's model.
 */
#include "game/board/construction/ObstacleBuilder.h"

#include "game/board/construction/BoardContext.h"
#include "game/board/construction/BoardNames.h"
#include "host/engine/Engine.h"

namespace tangle {

void ObstacleBuilder::Spawn(int x, int y, host::Vec3 position) const {
    host::GameObject* obstacle = engine_.Instantiate(template_, owner_);
    // Without an object the model is not told either, so the cell stays free.
    if (!obstacle) return;
    // The obstacle keeps the height its template was made at.
    float height = obstacle->transform()->localPosition().y;
    obstacle->transform()->SetPosition({position.x, height, position.z});
    obstacle->transform()->SetRotation(host::Quat::Identity());
    obstacle->SetName(CellName(ObstaclePrefix, x, y));
    obstacle->SetTag(ObstacleTag);
    board_.model.AddObstacle({x, y});
}

} // namespace tangle
