// ObstacleBuilder: the obstacles of a level, one per block whose state has colour code 0.
#pragma once

#include "host/Math.h"
#include "host/engine/EngineFwd.h"
#include "host/engine/Templates.h"
#include "host/objects/GameObject.h"

namespace tangle {

struct BoardContext;

class ObstacleBuilder {
  public:
    ObstacleBuilder(host::Engine& engine, BoardContext& board, host::Transform* owner,
                    const host::Template& obstacleTemplate)
        : engine_(engine), board_(board), owner_(owner), template_(obstacleTemplate) {}

    // An obstacle over the tile at `position`, at its template's own height, named and tagged
    // so that movement sees the cell taken.
    void Spawn(int x, int y, host::Vec3 position) const;

  private:
    host::Engine& engine_;
    BoardContext& board_;
    host::Transform* owner_;
    const host::Template& template_;
};

} // namespace tangle
