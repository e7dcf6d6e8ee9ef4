/*
 * Runs the container row as a chain of delayed checks. CheckRolls schedules a matching pass, and
 * that pass schedules the loss check and the win check behind it. Each check reads the state
 * afresh when it fires, so whatever changed during the delay counts, and its verdict goes out
 * through the board's events. RemoveRoll frees a slot both in the model and in the row, so the two
 * keep agreeing on which containers are empty.
 */
#include "game/board/rolls/RollsManager.h"

#include <algorithm>

#include "game/board/construction/BoardContext.h"
#include "game/board/construction/LevelSpawner.h"
#include "game/board/effects/BoardParticles.h"
#include "game/board/rolls/Roll.h"
#include "game/board/rolls/RollContainer.h"
#include "game/board/rope/KnotsHolder.h"
#include "game/board/rope/PayoutPace.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/render/Render.h"

namespace tangle {

using host::Log;

namespace {
// How long an unowned burst stays before it is cleaned up, beyond its own lifetime.
constexpr float ParticleCleanupSlack = 0.5f;
} // namespace

// Invoke finds its target by these strings, so a name changed here must change at its Invoke call
// too.
RollsManager::RollsManager() {
    Method("CheckRollsInvoke", &RollsManager::CheckRollsInvoke);
    Method("CheckRetryInvoke", &RollsManager::CheckRetryInvoke);
    Method("CheckWinInvoke", &RollsManager::CheckWinInvoke);
}

void RollsManager::Bind(BoardContext& board) {
    board_ = &board;
    levelSpawner = board.spawner;
}

float RollsManager::Pace() const {
    return board_ ? PayoutPace(board_->model) : 1.f;
}

void RollsManager::CheckRolls() {
    // At the final pace of 40 the delay shrinks from 0.1 to 0.0025.
    Invoke("CheckRollsInvoke", CheckRollsDelay / Pace());
}

void RollsManager::CheckRollsInvoke() {
    // Matching may start holders but never changes the list; walk a copy all the same.
    std::vector<host::Ref<RollContainer>> containers = rollContainers;
    for (const auto& container : containers)
        if (container && container->roll) container->roll->FindKnotsHolder();
    // Matching goes before this, so a holder it starts is already marked busy when the loss check
    // looks at the fronts.
    CheckRetry();
    Invoke("CheckWinInvoke", CheckWinDelay / Pace());
}

void RollsManager::CheckWinInvoke() {
    // A check still pending when the level was cleared, or rebuilt from a bad file, has no
    // level to decide about.
    LevelSpawner* spawner = levelSpawner.get();
    if (!board_ || !spawner || !spawner->levelData) return;
    if (board_->model.AnyRollLeft()) return;
    board_->events.Report(BoardOutcome::Won);
}

void RollsManager::CheckRetry() {
    Invoke("CheckRetryInvoke", CheckRetryDelay);
}

void RollsManager::CheckRetryInvoke() {
    // A held check just ends; nothing here repeats it, so the next verdict waits for another
    // CheckRetry call.
    if (!board_ || board_->model.FailCheckHeld()) return;
    Log::Info("CheckRetry");
    // No containers: no level is built (it was cleared, or its file was bad), so no loss.
    if (rollContainers.empty()) return;
    if (RollContainer* empty = FirstEmptyContainer()) {
        Log::Info("CheckRetry RollContainer " + empty->gameObject()->name());
        return;
    }
    LevelSpawner* spawner = levelSpawner.get();
    // One busy front in any column rules out a loss: its transfer ends in CheckRolls, which leads
    // to another loss check.
    std::vector<KnotsHolder*> fronts;
    if (spawner)
        for (const auto& column : spawner->columnTransforms)
            if (KnotsHolder* front = LevelSpawner::FrontHolder(column.get()))
                fronts.push_back(front);
    for (KnotsHolder* front : fronts)
        if (front->isHolderBusy) return;
    // An idle front still saves the level if a contained roll has its colour. With colours 1, 2
    // and 3 contained and fronts 3 and 5, the 3 matches and nothing is reported; with fronts 4 and
    // 5 the level is lost.
    for (KnotsHolder* front : fronts)
        for (const auto& container : rollContainers)
            if (container && container->roll && container->roll->colorId == front->colorId) return;
    board_->events.Report(BoardOutcome::Lost);
}

void RollsManager::RemoveRoll(Roll* usedRoll) {
    if (!usedRoll) return;
    auto it = std::find_if(rollContainers.begin(), rollContainers.end(), [&](const auto& c) {
        return c && c->roll && c->roll.get() == usedRoll;
    });
    // A roll that sits in no container is left untouched, which also makes a second call for the
    // same roll harmless.
    if (it == rollContainers.end()) return;
    RollContainer* container = it->get();
    if (board_) {
        board_->model.Release(usedRoll->Id());
        board_->feedback.PlaySound("RollDestroy");
    }
    Log::Info("rollContainer " + container->gameObject()->name());
    // Copied now because the burst at the end needs the colour after the roll has been handed over
    // for destruction.
    const host::Color rollColor = usedRoll->ModelColor();
    // Cleared before the roll is destroyed, so the slot reads as empty to later passes at once.
    container->roll = nullptr;
    if (usedRoll->ropeCountUiPanel) engine().Destroy(usedRoll->ropeCountUiPanel.get());
    engine().Destroy(usedRoll->gameObject());
    if (board_) {
        board_->feedback.Vibrate(RemoveVibrationMs);
        board_->events.Report(BoardOutcome::Changed);
    }
    // The burst is decoration: the slot is free and the change reported by this point, so leaving
    // here loses nothing else.
    if (!rollDestroyParticleTemplate) return;
    host::GameObject* particle = engine().Instantiate(
        rollDestroyParticleTemplate, container->transform()->position(), host::Quat::Identity());
    if (!particle) return;
    // Used when the template has no burst in it; the object then goes after 1 + 0.5 = 1.5.
    float lifetime = 1.f;
    if (auto* burst = particle->GetComponentInChildren<host::ParticleBurst>(true)) {
        TintRollClearBurst(*burst, rollColor);
        burst->Play();
        lifetime = burst->lifetime;
    }
    engine().Destroy(particle, lifetime + ParticleCleanupSlack);
}

std::vector<Roll*> RollsManager::GetPlacedRollsSortedLeftToRight() const {
    // Order comes from the containers' x positions, not from the list. Containers at x 2, −1 and
    // 0.5 give the second, third and first roll; equal x keeps list order.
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
    // The model answers with an index, negative for none. It is checked against the row as well,
    // since the list here may be shorter than the model's.
    int first = board_ ? board_->model.FirstEmptyContainer() : -1;
    return first >= 0 && size_t(first) < rollContainers.size() ? rollContainers[size_t(first)].get()
                                                               : nullptr;
}

int RollsManager::EmptyContainerCount() const {
    return board_ ? board_->model.EmptyContainerCount() : 0;
}

} // namespace tangle
