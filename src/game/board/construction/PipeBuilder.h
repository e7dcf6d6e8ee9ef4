// PipeBuilder: the pipes of a level. A pipe faces its block's step and emits, one by one, a
// roll of each of its attachments' colours (the first one first).
#pragma once

#include "host/Math.h"
#include "host/engine/EngineFwd.h"
#include "host/engine/Templates.h"
#include "host/objects/GameObject.h"
#include "levelformat/LevelData.h"

namespace tangle {

struct BoardContext;

class PipeBuilder {
  public:
    PipeBuilder(host::Engine& engine, BoardContext& board, host::Transform* owner,
                const host::Template& pipeTemplate)
        : engine_(engine), board_(board), owner_(owner), template_(pipeTemplate) {}

    void Spawn(const BlockData& block, int x, int y, host::Vec3 position) const;

  private:
    host::Engine& engine_;
    BoardContext& board_;
    host::Transform* owner_;
    const host::Template& template_;
};

} // namespace tangle
