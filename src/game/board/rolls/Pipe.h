// Pipe: a board piece that emits further rolls, one at a time, into the cell it faces whenever
// that cell has no roll after an arrival (the board model decides when and which colour). It
// keeps occupying its own cell after its last roll.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "game/board/model/BoardDecisions.h"
#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace tangle {

struct BoardContext;
class LevelSpawner;

class Pipe : public host::ComponentOf<Pipe> {
  public:
    std::vector<int> rollsToSpawnColorIds; // next first
    int x = 0;
    int y = 0;
    // The facing (dx, dy) of the level file; anything but the four unit steps acts as (0, 1).
    int facingX = 0;
    int facingY = 1;
    host::Ref<LevelSpawner> levelSpawner;
    host::Ref<host::GameObject> spawnPos;

    void OnDestroy() override;

    // The board and the pipe's number in its model; set by the builder.
    void Bind(BoardContext& board, PipeId id);
    PipeId Id() const { return id_; }

    bool IsEmitting() const { return !rollsToSpawnColorIds.empty(); }
    // The cell a new roll appears in.
    int TargetX() const;
    int TargetY() const;

    // Makes the roll the model emitted, at the spawn point; false when none could be made.
    bool SpawnRoll(const PipeEmission& emission);

  private:
    BoardContext* board_ = nullptr;
    PipeId id_ = -1;
    friend class BoardRegistry;
    std::size_t registrySlot_ = std::size_t(-1); // position in the registry's pipe list
};

} // namespace tangle
