// BoardScreen: the board's part of a level screen in one call — the level builder configured
// with the game's templates and layout, the container manager and the movement rule, under
// one owner — and a main camera placed to see it. The Gameplay scene, tests and benchmarks
// build their boards through it.
#pragma once

namespace host {
class Engine;
class GameObject;
} // namespace host

namespace tangle {

class LevelSpawner;
class RollMovableManager;
class RollsManager;

struct BoardScreen {
    LevelSpawner* spawner = nullptr;
    RollsManager* rollsManager = nullptr;
    RollMovableManager* movable = nullptr;
};

BoardScreen BuildBoardScreen(host::Engine& engine, host::GameObject* owner);

// A camera tagged "MainCamera" at the board layout's camera pose.
host::GameObject* CreateBoardCamera(host::Engine& engine);

} // namespace tangle
