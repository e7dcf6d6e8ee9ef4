// RollBuilder: the rolls a level places on the board — the roll piece named by its cell, its
// colour and flags (hidden, frozen, key or lock) from the block's state, the ring of a
// connected pair's first end, and movability for the open front row — on the board and in
// the board's model.
#pragma once

#include <string>
#include <vector>

#include "host/Math.h"
#include "host/engine/EngineFwd.h"
#include "host/engine/Templates.h"
#include "host/objects/GameObject.h"
#include "levelformat/LevelData.h"

namespace tangle {

struct BoardContext;
class Roll;

class RollBuilder {
  public:
    RollBuilder(host::Engine& engine, BoardContext& board, host::Transform* owner,
                const host::Template& rollTemplate, const host::Template& mergeRingTemplate,
                const std::vector<host::Color>& palette)
        : engine_(engine), board_(board), owner_(owner), rollTemplate_(rollTemplate),
          mergeRingTemplate_(mergeRingTemplate), palette_(palette) {}

    void Spawn(const BlockData& block, int x, int y, host::Vec3 position, bool inFrontRow) const;
    // Colour code, colours and flag visuals from the block's state.
    void SetupState(Roll& roll, const BlockData& block) const;
    // Marks a connected roll; the end built first (its partner is not there yet) gets the ring.
    void SetupMergeRing(host::GameObject& rollObject, Roll& roll, const BlockData& block,
                        host::Vec3 position) const;
    // The roll, else the pipe, one step (dx, dy) from the cell a piece's name encodes.
    static host::GameObject* FindPartner(const host::Engine& engine, const std::string& name,
                                         int dx, int dy);

  private:
    host::Engine& engine_;
    BoardContext& board_;
    host::Transform* owner_;
    const host::Template& rollTemplate_;
    const host::Template& mergeRingTemplate_;
    const std::vector<host::Color>& palette_;
};

} // namespace tangle
