#include "game/board/rolls/Pipe.h"

#include "game/board/construction/BoardLookup.h"
#include "game/board/construction/BoardNames.h"
#include "game/board/construction/BoardRegistry.h"
#include "game/board/construction/LevelSpawner.h"
#include "game/board/rolls/Roll.h"
#include "game/board/rope/BoardFeedback.h"
#include "host/engine/Engine.h"

namespace tangle {

void Pipe::Awake() {
    BoardRegistry::Of(engine()).Add(this);
}

void Pipe::OnDestroy() {
    BoardRegistry::Of(engine()).Remove(this);
}

void Pipe::Start() {
    FindLevelSpawner();
}

LevelSpawner* Pipe::FindLevelSpawner() {
    return LookUp(levelSpawner, engine());
}

int Pipe::TargetX() const {
    return x + facingX;
}

int Pipe::TargetY() const {
    return y + facingY;
}

void Pipe::CheckRollMoved() {
    std::string holeName = CellName(RollPrefix, TargetX(), TargetY());
    if (!engine().Find(holeName)) SpawnRoll(holeName);
}

void Pipe::SpawnRoll(const std::string& holeName) {
    if (rollsToSpawnColorIds.empty()) return;
    LevelSpawner* spawner = FindLevelSpawner();
    if (!spawner) return;
    PlayBoardSound("RollSpawn");
    host::Vec3 at = spawnPos ? spawnPos->transform()->position() : transform()->position();
    // Emitted rolls belong to the level like built ones: the builder owns them.
    host::GameObject* rollObject = engine().Instantiate(
        spawner->rollTemplate, at, host::Quat::Identity(), spawner->transform());
    if (!rollObject) return;
    rollObject->SetName(holeName);
    Roll* roll = rollObject->GetComponent<Roll>();
    int colorId = rollsToSpawnColorIds.front();
    rollsToSpawnColorIds.erase(rollsToSpawnColorIds.begin());
    if (!roll) return;
    roll->CanMove();
    roll->colorId = colorId;
    roll->SetModelColors(spawner->GetColor(colorId));
}

} // namespace tangle
