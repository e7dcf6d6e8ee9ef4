/*
 * Drives the level screen from outside by looking up its objects and reading the game's state,
 * keeping none of its own. A driver waits until the level is built, then taps or clicks, lets the
 * board settle and reads the outcome. Only the two waiting functions run the engine, in steps of
 * FrameStep, until their condition holds or the time is up.
 */
#include "app/LevelScreen.h"

#include "game/board/construction/BoardNames.h"
#include "game/board/construction/BoardRegistry.h"
#include "game/board/construction/LevelSpawner.h"
#include "game/board/rolls/Roll.h"
#include "game/board/rolls/RollsManager.h"
#include "game/economy/CoinsAnimation.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayToolManager.h"
#include "host/engine/Engine.h"
#include "host/input/TapTarget.h"
#include "host/tween/Tween.h"
#include "host/ui/widgets/Button.h"

namespace tangle::LevelScreen {

TapResult TapRoll(host::Engine& engine, int x, int y) {
    host::GameObject* object = engine.Find(CellName(RollPrefix, x, y));
    Roll* roll = object ? object->GetComponent<Roll>() : nullptr;
    if (!roll) return TapResult::NoRoll;
    auto* target = object->GetComponentInChildren<host::TapTarget>();
    if (!target) return TapResult::Refused;
    target->Tap();
    // isMoved is read straight after the tap with no frame run in between, so a move counts only
    // if the game marks it during Tap itself.
    return roll->isMoved ? TapResult::Applied : TapResult::Refused;
}

bool Click(host::Engine& engine, const std::string& objectName) {
    host::GameObject* object = engine.Find(objectName);
    auto* button = object ? object->GetComponent<host::ui::Button>() : nullptr;
    return button && button->Click();
}

// One busy source is enough for false. Scheduled calls are checked besides tweens because a
// delayed call can be pending while nothing moves, and Settle would otherwise stop before it ran.
bool IsQuiet(host::Engine& engine) {
    if (host::Tween::ActiveCount() > 0) return false;
    for (Roll* roll : BoardRegistry::Of(engine).Rolls())
        if (roll->usingKnotHoldelsCount > 0) return false;
    if (GameManager* flow = GameManager::Instance(engine); flow && flow->IsInvoking()) return false;
    if (GameplayToolManager* tools = GameplayToolManager::Instance(engine);
        tools && tools->isToolAnimating)
        return false;
    for (auto* manager : engine.FindObjectsOfType<RollsManager>())
        if (manager->IsInvoking()) return false;
    for (auto* pile : engine.FindObjectsOfType<CoinsAnimation>())
        if (pile->IsInvoking()) return false;
    return true;
}

bool IsBuilt(host::Engine& engine) {
    GameManager* flow = GameManager::Instance(engine);
    return flow && flow->levelSpawner && flow->levelSpawner->levelData.has_value();
}

bool WaitUntilBuilt(host::Engine& engine, float maxSeconds) {
    return engine.RunUntil([&engine] { return IsBuilt(engine); }, maxSeconds, FrameStep);
}

bool Settle(host::Engine& engine, float maxSeconds) {
    return engine.RunUntil([&engine] { return IsQuiet(engine); }, maxSeconds, FrameStep);
}

std::string Outcome() {
    GameManager* flow = GameManager::Instance();
    // A win is tested first, so it outranks a retry flag that is also set; with no GameManager the
    // answer is "playing".
    if (flow && flow->isWin) return "won";
    if (flow && flow->isRetry) return "lost";
    return "playing";
}

int RollsLeft(host::Engine& engine) {
    return int(BoardRegistry::Of(engine).Rolls().size());
}

} // namespace tangle::LevelScreen
