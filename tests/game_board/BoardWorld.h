// BoardWorld: one level screen for tests — an engine with the level builder (configured with
// the game's templates and layout), the container manager, the movement rule, the level flow
// and a main camera, playing fixture levels on the virtual clock; `board` is the engine's
// board (its model and events).
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/board/construction/BoardContext.h"
#include "game/board/construction/LevelSpawner.h"
#include "game/board/level/LevelFile.h"
#include "game/board/rolls/Roll.h"
#include "game/board/rolls/RollMovableManager.h"
#include "game/board/rolls/RollsManager.h"
#include "game/flow/GameManager.h"
#include "host/Log.h"
#include "host/engine/Engine.h"

namespace tangle::test {

// One frame of the virtual clock at 60 frames a second.
inline constexpr float Frame = 1.f / 60;

// A level text from compact data, in the exact file format.
struct BlockSpec {
    int x = 0, y = 0, color = 0;
    int type = 0, linkType = 1;
    bool hidden = false, frozen = false, locked = false, key = false;
    int dx = 0, dy = 0;
    std::vector<int> attachments;
};
std::string LevelText(int gridX, int gridY, const std::vector<BlockSpec>& blocks,
                      const std::vector<std::vector<int>>& columns);

// A fixture level file under tests/fixtures (the engine's asset root is tests/).
LevelFile Fixture(const std::string& name);

class BoardWorld {
  public:
    // The level list; `levelIndex` is stored as the saved level, so the level flow builds it
    // when it starts (the first Step).
    explicit BoardWorld(std::vector<LevelFile> levels, int levelIndex = 0);
    explicit BoardWorld(const std::string& fixtureName, int levelIndex = 0)
        : BoardWorld(std::vector<LevelFile>{Fixture(fixtureName)}, levelIndex) {}

    // Builds the level and starts play.
    void Begin();
    host::GameObject* Find(const std::string& name) const { return engine.Find(name); }
    Roll* RollAt(int x, int y) const;
    // Taps the roll of a cell through its tap target; false when there is none.
    bool Tap(int x, int y);
    void Run(float seconds) { engine.RunFor(seconds); }
    bool RunUntil(const std::function<bool()>& done, float maxSeconds) {
        return engine.RunUntil(done, maxSeconds);
    }
    std::vector<Roll*> Rolls() const;
    int Vibrations() const;

    host::Engine engine;
    host::LogCapture log{true};
    host::GameObject* root = nullptr;
    LevelSpawner* spawner = nullptr;
    RollsManager* rollsManager = nullptr;
    RollMovableManager* movable = nullptr;
    GameManager* game = nullptr;
    BoardContext* board = nullptr;
};

} // namespace tangle::test
