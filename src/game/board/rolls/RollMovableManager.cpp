/*
 * Carries the board model's movement decisions over to the roll objects: the model picks roll ids,
 * and each id the registry resolves has its roll told that it can move.
 */
#include "game/board/rolls/RollMovableManager.h"

#include "game/board/construction/BoardContext.h"
#include "game/board/construction/LevelSpawner.h"
#include "game/board/rolls/Roll.h"

namespace tangle {

void RollMovableManager::Bind(BoardContext& board) {
    board_ = &board;
    levelSpawner = board.spawner;
}

void RollMovableManager::CheckAllRollsMovable() {
    if (board_) MakeMovable(board_->model.CheckAllMovable());
}

// With no board bound, every cell counts as blocked.
bool RollMovableManager::IsRollPathBlocked(int x, int y) const {
    return !board_ || board_->model.IsPathBlocked({x, y});
}

void RollMovableManager::MakeMovable(const std::vector<RollId>& rolls) const {
    for (RollId id : rolls)
        if (Roll* roll = board_->registry.RollById(id)) roll->CanMove();
}

} // namespace tangle
