#include "game/board/rolls/RollMovableManager.h"

#include "game/board/construction/BoardLookup.h"
#include "game/board/construction/BoardNames.h"
#include "game/board/construction/BoardRegistry.h"
#include "game/board/construction/LevelSpawner.h"
#include "game/board/rolls/Roll.h"

namespace tangle {

void RollMovableManager::Start() {
    FindLevelSpawner();
}

LevelSpawner* RollMovableManager::FindLevelSpawner() {
    return LookUp(levelSpawner, engine());
}

void RollMovableManager::CheckAllRollsMovable() {
    std::vector<Roll*> waiting;
    for (Roll* roll : BoardRegistry::Of(engine()).Rolls())
        if (!roll->isMoved && !roll->isMovable) waiting.push_back(roll);
    for (Roll* roll : waiting) {
        auto cell = ParseCellName(roll->gameObject()->name());
        if (cell && !IsRollPathBlocked(cell->x, cell->y)) roll->CanMove();
    }
}

bool RollMovableManager::IsRollPathBlocked(int x, int y) {
    LevelSpawner* spawner = FindLevelSpawner();
    if (!spawner || !spawner->levelData) return true;
    const GridSize& size = spawner->levelData->gridSize;
    static constexpr Cell Neighbours[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (Cell step : Neighbours) {
        int nx = x + step.x;
        int ny = y + step.y;
        if (nx < 0 || ny < 0 || nx >= size.x || ny >= size.y) continue;
        if (!IsCellOccupied(engine(), nx, ny)) return false;
    }
    return true;
}

} // namespace tangle
