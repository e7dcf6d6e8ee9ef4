// RollMovableManager: the movement rule on the board. The board model finds the waiting rolls
// with a free neighbouring cell inside the grid; this manager makes them movable on the board.
#pragma once

#include <vector>

#include "game/board/model/BoardDecisions.h"
#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace tangle {

struct BoardContext;
class LevelSpawner;

class RollMovableManager : public host::ComponentOf<RollMovableManager> {
  public:
    host::Ref<LevelSpawner> levelSpawner;

    // The board it serves; set when the screen is built.
    void Bind(BoardContext& board);

    void CheckAllRollsMovable();
    // False when one of the four neighbours (x+1, x−1, y+1, y−1) inside the grid is free.
    bool IsRollPathBlocked(int x, int y) const;
    // Shows the rolls the model made movable as movable.
    void MakeMovable(const std::vector<RollId>& rolls) const;

  private:
    BoardContext* board_ = nullptr;
};

} // namespace tangle
