// BoardContext: the board of one engine in one place — the rules model, the registry of live
// pieces, the outcome events, the sounds and vibrations, and the managers of the level screen.
// The screen builder fills it once and hands it to the managers; the level builder hands it to
// every piece it makes. Nothing in the board looks its managers up.
#pragma once

#include <functional>

#include "game/board/construction/BoardRegistry.h"
#include "game/board/model/BoardEvents.h"
#include "game/board/model/BoardModel.h"
#include "game/board/rope/BoardFeedback.h"
#include "host/engine/EngineFwd.h"
#include "host/objects/GameObject.h"

namespace tangle {

class LevelSpawner;
class RollMovableManager;
class RollsManager;

struct BoardContext {
    explicit BoardContext(host::Engine& engine) : feedback(engine) {}

    // The engine's board; made on first use, it lives as long as the engine.
    static BoardContext& Of(host::Engine& engine);

    BoardModel model;
    BoardRegistry registry;
    BoardEvents events;
    BoardFeedback feedback;
    host::Ref<LevelSpawner> spawner;
    host::Ref<RollsManager> rollsManager;
    host::Ref<RollMovableManager> movable;
    // Told of every tap a player makes on a roll, with the model's answer, before the roll
    // plays it (the level screen's hints listen); none by default.
    std::function<void(RollId, TapRefusal)> playerTapped;
};

} // namespace tangle
