// BoardScreen: the board's part of a level screen in one call — the level builder configured
// with the game's templates and layout, the container manager and the movement rule, under
// one owner, all bound to the engine's board (its model, registry, events and feedback) — and
// a main camera placed to see it. The Gameplay scene, tests and benchmarks build their boards
// through it.
#pragma once

#include "host/engine/EngineFwd.h"

namespace host {
class GameObject;
} // namespace host

namespace tangle {

struct BoardContext;
class LevelSpawner;
class RollMovableManager;
class RollsManager;

struct BoardScreen {
    LevelSpawner* spawner = nullptr;
    RollsManager* rollsManager = nullptr;
    RollMovableManager* movable = nullptr;
    BoardContext* board = nullptr;
};

// The managers under `owner` (the root when none), the builder's anchors under `anchorOwner`.
BoardScreen BuildBoardScreen(host::Engine& engine, host::GameObject* owner,
                             host::GameObject* anchorOwner);
BoardScreen BuildBoardScreen(host::Engine& engine, host::GameObject* owner);

// A camera tagged "MainCamera" at the board layout's camera pose.
host::GameObject* CreateBoardCamera(host::Engine& engine);

} // namespace tangle
