#include "app/sim/SimRunner.h"

#include "app/sim/StartupSim.h"

#include <ostream>
#include <sstream>

#include "app/GameplayScene.h"
#include "app/LevelChoice.h"
#include "app/LevelScreen.h"
#include "app/Scenes.h"
#include "game/board/build/LevelSpawner.h"
#include "game/board/level/LevelData.h"
#include "game/economy/CoinsManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayToolConfig.h"
#include "game/flow/ToolRandom.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/store/Prefs.h"

namespace tangle::sim {

namespace {

// A board that never settles (a looping effect) is left after this long.
constexpr float MaxSettleSeconds = 120.f;
constexpr float MaxStartSeconds = 5.f;
constexpr unsigned RandomSeed = 1;

// Reads and checks the level and the taps before anything is built.
std::optional<ChosenLevel> Prepare(const SimOptions& o, std::ostream& err) {
    std::string error;
    auto p = ChooseLevel(o.levelFile, o.levelIndex, error);
    if (!p) {
        err << "tangle-sim: " << error << "\n";
        return std::nullopt;
    }
    for (const CellTap& tap : o.taps) {
        if (tap.x < 0 || tap.y < 0 || tap.x >= p->level.gridSize.x ||
            tap.y >= p->level.gridSize.y) {
            err << "tangle-sim: tap " << tap.x << "," << tap.y << " is outside the "
                << p->level.gridSize.x << " x " << p->level.gridSize.y << " board\n";
            return std::nullopt;
        }
    }
    for (const ToolUse& tool : o.tools) {
        if (tool.beforeTap > int(o.taps.size()) + 1) {
            err << "tangle-sim: tool " << tool.name << "@" << tool.beforeTap << " comes after tap "
                << o.taps.size() + 1 << ", the last point a tool can be used\n";
            return std::nullopt;
        }
    }
    return p;
}

class Session {
  public:
    Session(const SimOptions& options, ChosenLevel chosen) : options_(options) {
        SceneOptions scene;
        scene.levels = std::move(chosen.levels);
        scene.onlineStartup = false; // plays one level; the start-up has its own run (--startup)
        RegisterScenes(engine_, std::move(scene));
        SeedToolRandom(RandomSeed);
        host::PlayerPrefs::SetInt(GameManager::LevelKey, options.levelIndex);
        if (options.coins) host::PlayerPrefs::SetInt(CoinsManager::CoinsKey, *options.coins);
        host::PlayerPrefs::SetInt(GameplayToolConfig::ItemShuffleKey, options.shuffleItems);
        host::PlayerPrefs::SetInt(GameplayToolConfig::ItemForceCollectKey,
                                  options.forceCollectItems);
        reviveLeft_ = options.revive;
    }

    SimResult Run() {
        LaunchApplication(engine_);
        bool ready = LevelScreen::WaitUntilBuilt(engine_, MaxStartSeconds);
        if (ready) {
            if (auto* spawner = GameManager::Instance(engine_)->levelSpawner.get())
                spawner->SetRandomSeed(RandomSeed);
            LevelScreen::Click(engine_, GameplayNames::StartButton);
            Settle();
            for (size_t i = 0; i < options_.taps.size() && !Finished(); ++i) {
                UseTools(int(i) + 1);
                if (Finished()) break;
                TapCell(options_.taps[i]);
                Settle();
            }
            if (!Finished()) UseTools(int(options_.taps.size()) + 1);
        }
        return Result();
    }

  private:
    static bool Finished() { return LevelScreen::Outcome() != "playing"; }

    void UseTools(int beforeTap) {
        for (const ToolUse& tool : options_.tools) {
            if (tool.beforeTap != beforeTap) continue;
            LevelScreen::Click(engine_, tool.name == "shuffle" ? GameplayNames::ShuffleButton
                                                               : GameplayNames::ForceCollectButton);
            Settle();
        }
    }

    void TapCell(const CellTap& tap) {
        if (LevelScreen::TapRoll(engine_, tap.x, tap.y) == LevelScreen::TapResult::Applied)
            ++result_.tapsApplied;
        else
            ++result_.tapsRefused;
    }

    // Runs until the board is quiet; revives once after a loss when asked to.
    void Settle() {
        LevelScreen::Settle(engine_, MaxSettleSeconds);
        if (reviveLeft_ && LevelScreen::Outcome() == "lost") {
            reviveLeft_ = false;
            LevelScreen::Click(engine_, GameplayNames::ReviveButton);
            LevelScreen::Settle(engine_, MaxSettleSeconds);
        }
    }

    SimResult Result() {
        result_.outcome = LevelScreen::Outcome();
        CoinsManager* coins = CoinsManager::Instance(engine_);
        result_.coins = coins ? coins->collectedCoins : 0;
        result_.rollsLeft = LevelScreen::RollsLeft(engine_);
        result_.frames = engine_.FrameCount();
        return result_;
    }

    host::Engine engine_;
    const SimOptions& options_;
    SimResult result_;
    bool reviveLeft_ = false;
};

} // namespace

std::string SimResult::ToJson() const {
    std::ostringstream json;
    json << "{\"outcome\":\"" << outcome << "\",\"taps_applied\":" << tapsApplied
         << ",\"taps_refused\":" << tapsRefused << ",\"coins\":" << coins
         << ",\"rolls_left\":" << rollsLeft << ",\"frames\":" << frames << "}";
    return json.str();
}

int RunSim(const SimOptions& options, std::ostream& out, std::ostream& err) {
    if (options.startup) return RunStartupSim(options, out, err);
    auto prepared = Prepare(options, err);
    if (!prepared) return ExitBadInput;
    // The board logs every step of a build; the driver's output is its JSON line.
    host::Log::SetEchoToStderr(false);
    Session session(options, std::move(*prepared));
    out << session.Run().ToJson() << "\n";
    return ExitOk;
}

} // namespace tangle::sim
