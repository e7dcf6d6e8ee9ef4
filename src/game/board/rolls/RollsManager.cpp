#include "game/board/rolls/RollsManager.h"

#include <algorithm>

#include "game/board/construction/BoardLookup.h"
#include "game/board/construction/BoardRegistry.h"
#include "game/board/construction/LevelSpawner.h"
#include "game/board/rolls/Roll.h"
#include "game/board/rolls/RollContainer.h"
#include "game/board/rope/BoardFeedback.h"
#include "game/board/rope/KnotsHolder.h"
#include "game/flow/GameManager.h"
#include "host/Log.h"
#include "host/render/Render.h"

namespace tangle {

using host::Log;

namespace {
// How long an unowned burst stays before it is cleaned up, beyond its own lifetime.
constexpr float ParticleCleanupSlack = 0.5f;
} // namespace

RollsManager::RollsManager() {
    Method("CheckRollsInvoke", &RollsManager::CheckRollsInvoke);
    Method("CheckRetryInvoke", &RollsManager::CheckRetryInvoke);
    Method("CheckWinInvoke", &RollsManager::CheckWinInvoke);
}

void RollsManager::Start() {
    FindGameManager();
    FindLevelSpawner();
}

GameManager* RollsManager::FindGameManager() {
    return LookUpGameManager(gameManager, engine());
}

LevelSpawner* RollsManager::FindLevelSpawner() {
    return LookUp(levelSpawner, engine());
}

void RollsManager::CheckRolls() {
    Invoke("CheckRollsInvoke", CheckRollsDelay);
}

void RollsManager::CheckRollsInvoke() {
    // Matching may start holders but never changes the list; walk a copy all the same.
    std::vector<host::Ref<RollContainer>> containers = rollContainers;
    for (const auto& container : containers)
        if (container && container->roll) container->roll->FindKnotsHolder();
    CheckRetry();
    Invoke("CheckWinInvoke", CheckWinDelay);
}

void RollsManager::CheckWinInvoke() {
    // A check still pending when the level was cleared, or rebuilt from a bad file, has no
    // level to decide about.
    LevelSpawner* spawner = FindLevelSpawner();
    if (!spawner || !spawner->levelData) return;
    if (!BoardRegistry::Of(engine()).Rolls().empty()) return;
    if (GameManager* flow = FindGameManager()) flow->Win();
}

void RollsManager::CheckRetry() {
    Invoke("CheckRetryInvoke", CheckRetryDelay);
}

void RollsManager::CheckRetryInvoke() {
    GameManager* flow = FindGameManager();
    if (flow && flow->isReviveProcessing) return;
    Log::Info("CheckRetry");
    // No containers: no level is built (it was cleared, or its file was bad), so no loss.
    if (rollContainers.empty()) return;
    if (RollContainer* empty = FirstEmptyContainer()) {
        Log::Info("CheckRetry RollContainer " + empty->gameObject()->name());
        return;
    }
    LevelSpawner* spawner = FindLevelSpawner();
    std::vector<KnotsHolder*> fronts;
    if (spawner)
        for (const auto& column : spawner->columnTransforms)
            if (KnotsHolder* front = LevelSpawner::FrontHolder(column.get()))
                fronts.push_back(front);
    for (KnotsHolder* front : fronts)
        if (front->isHolderBusy) return;
    for (KnotsHolder* front : fronts)
        for (const auto& container : rollContainers)
            if (container && container->roll && container->roll->colorId == front->colorId) return;
    if (flow) flow->Retry();
}

void RollsManager::RemoveRoll(Roll* usedRoll) {
    if (!usedRoll) return;
    auto it = std::find_if(rollContainers.begin(), rollContainers.end(), [&](const auto& c) {
        return c && c->roll && c->roll.get() == usedRoll;
    });
    if (it == rollContainers.end()) return;
    RollContainer* container = it->get();
    PlayBoardSound("RollDestroy");
    Log::Info("rollContainer " + container->gameObject()->name());
    container->roll = nullptr;
    if (usedRoll->ropeCountUiPanel) engine().Destroy(usedRoll->ropeCountUiPanel.get());
    engine().Destroy(usedRoll->gameObject());
    VibrateDevice(engine(), RemoveVibrationMs);
    if (!rollDestroyParticleTemplate) return;
    host::GameObject* particle = engine().Instantiate(
        rollDestroyParticleTemplate, container->transform()->position(), host::Quat::Identity());
    if (!particle) return;
    float lifetime = 1.f;
    if (auto* burst = particle->GetComponentInChildren<host::ParticleBurst>(true)) {
        burst->Play();
        lifetime = burst->lifetime;
    }
    engine().Destroy(particle, lifetime + ParticleCleanupSlack);
}

std::vector<Roll*> RollsManager::GetPlacedRollsSortedLeftToRight() const {
    std::vector<std::pair<float, Roll*>> placed;
    for (const auto& container : rollContainers)
        if (container && container->roll)
            placed.emplace_back(container->transform()->position().x, container->roll.get());
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Roll*> rolls;
    rolls.reserve(placed.size());
    for (auto& [x, roll] : placed)
        rolls.push_back(roll);
    return rolls;
}

RollContainer* RollsManager::FirstEmptyContainer() const {
    for (const auto& container : rollContainers)
        if (container && container->IsEmpty()) return container.get();
    return nullptr;
}

int RollsManager::EmptyContainerCount() const {
    int n = 0;
    for (const auto& container : rollContainers)
        if (container && container->IsEmpty()) ++n;
    return n;
}

} // namespace tangle
