// Test worlds for the level flow and the economy.
//   FlowWorld      — an engine with the shared managers (coins with a label, items, audio,
//                    toast) and a recording online flow, for the economy's own rules.
//   GameplayWorld  — the real "Gameplay" scene on fixture levels, started and driven through
//                    its buttons and the rolls' tap targets on the virtual clock.
#pragma once

#include <string>
#include <vector>

#include "game/board/level/LevelFile.h"
#include "game_flow/RecordingFlow.h"
#include "host/Log.h"
#include "host/audio/Audio.h"
#include "host/engine/Engine.h"
#include "host/input/Input.h"

namespace host::ui {
class Text;
}

namespace tangle {
class GameManager;
class GameplayToolManager;
class Roll;
} // namespace tangle

namespace tangle::testing {

// A fixture level file under tests/fixtures.
LevelFile Fixture(const std::string& name);
std::string FixturePath(const std::string& name);

class FlowWorld {
  public:
    FlowWorld();

    // Coins (with a balance label), items, audio and the toast.
    void AddEconomy();
    void Frame(int frames = 1);
    // One frame with the key down.
    void PressKey(host::Key key);
    // The toast's current text ("" when none was shown).
    std::string LastToast() const;
    host::AudioSystem& audio() { return host::AudioSystem::Of(engine); }

    host::Engine engine;
    host::LogCapture log{true};
    FacadeRecorder facade;
    host::ui::Text* coinsLabel = nullptr;
};

class GameplayWorld : public FlowWorld {
  public:
    // The scene plays `levels`; the saved level is `levelIndex`.
    explicit GameplayWorld(std::vector<LevelFile> levels, int levelIndex = 0);
    explicit GameplayWorld(const std::string& fixture, int levelIndex = 0)
        : GameplayWorld(std::vector<LevelFile>{Fixture(fixture)}, levelIndex) {}

    // Launches the application and runs until the level screen has built its level.
    void Load();
    // After a scene load: runs until a new level screen has built its level.
    void WaitForNewScreen();
    // Load, then press the start button.
    void Begin();
    // Clicks a button of the level screen by object name; false when it did not click.
    bool Click(const std::string& buttonName);
    // Taps the roll at a cell; true when the game took the tap (the roll left the board).
    bool Tap(int x, int y);
    // Runs until nothing moves and no check is pending (at most maxSeconds).
    bool Settle(float maxSeconds = 60);
    bool Visible(const std::string& objectName) const;

    GameManager& flow() const;
    GameplayToolManager& tools() const;
    int Coins() const;
    int RollCount();
};

} // namespace tangle::testing
