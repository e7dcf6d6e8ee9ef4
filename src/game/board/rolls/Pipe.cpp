/*
 * Gives the board model's pipe its piece on the board. Bind enters it in the registry, and
 * Roll::ApplyArrival looks it up there when a landing makes the pipe emit. SpawnRoll then builds
 * the roll the model has already counted, and a false result makes the caller discard that roll.
 */
#include "game/board/rolls/Pipe.h"

#include "game/board/construction/BoardContext.h"
#include "game/board/construction/BoardNames.h"
#include "game/board/construction/LevelSpawner.h"
#include "game/board/rolls/Roll.h"
#include "host/engine/Engine.h"

namespace tangle {

void Pipe::Bind(BoardContext& board, PipeId id) {
    board_ = &board;
    id_ = id;
    levelSpawner = board.spawner;
    board.registry.Add(this, id);
}

void Pipe::OnDestroy() {
    if (board_) board_->registry.Remove(this);
}

int Pipe::TargetX() const {
    return x + facingX;
}

int Pipe::TargetY() const {
    // A pipe at (2, 3) facing (0, 1) targets (2, 4).
    return y + facingY;
}

bool Pipe::SpawnRoll(const PipeEmission& emission) {
    LevelSpawner* spawner = levelSpawner.get();
    if (!spawner || !board_) return false;
    // The colour leaves the queue before the roll is built, so a failed build uses it up too.
    if (!rollsToSpawnColorIds.empty()) rollsToSpawnColorIds.erase(rollsToSpawnColorIds.begin());
    board_->feedback.PlaySound("RollSpawn");
    host::Vec3 at = spawnPos ? spawnPos->transform()->position() : transform()->position();
    // Emitted rolls belong to the level like built ones: the builder owns them.
    host::GameObject* rollObject = engine().Instantiate(
        spawner->rollTemplate, at, host::Quat::Identity(), spawner->transform(),
        CellName(RollPrefix, emission.cell.x, emission.cell.y));
    Roll* roll = rollObject ? rollObject->GetComponent<Roll>() : nullptr;
    if (!roll) return false;
    roll->Bind(*board_, emission.roll);
    roll->CanMove();
    roll->colorId = emission.colorId;
    roll->SetModelColors(spawner->GetColor(emission.colorId));
    return true;
}

} // namespace tangle
