// RollMovableManager: the movement rule. After each arrival it makes every waiting roll movable
// that has a free neighbouring cell inside the grid.
#pragma once

#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace tangle {

class LevelSpawner;

class RollMovableManager : public host::ComponentOf<RollMovableManager> {
  public:
    host::Ref<LevelSpawner> levelSpawner;

    void Start() override;

    void CheckAllRollsMovable();
    // False when one of the four neighbours (x+1, x−1, y+1, y−1) inside the grid is free.
    bool IsRollPathBlocked(int x, int y);

  private:
    LevelSpawner* FindLevelSpawner();
};

} // namespace tangle
