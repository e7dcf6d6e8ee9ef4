/*
 * Plays one level from checked options and prints its result as one JSON line, or hands over to
 * the start-up run when that is asked for. Prepare rejects bad input before an engine exists.
 * Session then stores the starting progress, launches the application and feeds taps and tools to
 * the driver, settling the board between them. A revive can happen inside any of those settles, so
 * play simply continues after it.
 */
#include "app/sim/SimRunner.h"

#include "app/sim/StartupSim.h"

#include <ostream>

#include "app/GameplayScene.h"
#include "app/LevelChoice.h"
#include "app/LevelScreen.h"
#include "app/Scenes.h"
#include "game/save/Progress.h"
#include "host/Log.h"
#include "host/engine/Engine.h"

namespace tangle::sim {

namespace {

// Reads and checks the level and the taps before anything is built.
std::optional<ChosenLevel> Prepare(const SimOptions& o, std::ostream& err) {
    std::string error;
    auto p = ChooseLevel(o.levelFile, o.levelIndex, error);
    if (!p) {
        err << "tangle-sim: " << error << "\n";
        return std::nullopt;
    }
    if (auto off = FindTapOffBoard(o.taps, p->level.gridSize.x, p->level.gridSize.y);
        !off.empty()) {
        err << "tangle-sim: " << off << "\n";
        return std::nullopt;
    }
    for (const ToolUse& tool : o.tools) {
        // One past the last tap is allowed, meaning after it. With 3 taps, shuffle@4 is accepted
        // and shuffle@5 is refused; it would otherwise be skipped silently.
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
    // Scenes and progress are set up here, before Run launches the application, so the level is
    // built with them in place. The options are held by reference and must outlive the session.
    Session(const SimOptions& options, ChosenLevel chosen) : options_(options) {
        SceneOptions scene;
        scene.levels = std::move(chosen.levels);
        scene.onlineStartup = false; // plays one level; the start-up has its own run (--startup)
        RegisterScenes(engine_, std::move(scene));
        LevelDriver::FixToolRandom();
        Progress& progress = Progress::Of(engine_);
        progress.StoreLevel(options.levelIndex);
        // Coins are stored only when given, leaving the default balance otherwise; the item counts
        // are always written, zero included.
        if (options.coins) progress.StoreCoins(*options.coins);
        progress.StoreItemCount(Progress::ItemShuffleKey, options.shuffleItems);
        progress.StoreItemCount(Progress::ItemForceCollectKey, options.forceCollectItems);
        reviveLeft_ = options.revive;
    }

    PlayResult Run() {
        LaunchApplication(engine_);
        if (driver_.WaitUntilBuilt()) {
            driver_.PressStart();
            const std::vector<CellTap>& taps = options_.taps;
            for (size_t i = 0; i < taps.size() && !driver_.Finished(); ++i) {
                UseTools(int(i) + 1);
                // A tool can end the level by itself, so the state is checked again before
                // tapping. A false result from Tap ends the loop.
                if (driver_.Finished() || !driver_.Tap(taps[i])) break;
                // A timed tap comes at its time, the board quiet or not.
                if (i + 1 == taps.size() || !taps[i + 1].at) Settle();
            }
            if (!driver_.Finished()) UseTools(int(options_.taps.size()) + 1);
        }
        return driver_.Result();
    }

  private:
    // Uses every tool set for this point in command-line order, settling after each so the next
    // click meets a quiet board.
    void UseTools(int beforeTap) {
        for (const ToolUse& tool : options_.tools) {
            if (tool.beforeTap != beforeTap) continue;
            LevelScreen::Click(engine_, tool.name == "shuffle" ? GameplayNames::ShuffleButton
                                                               : GameplayNames::ForceCollectButton);
            Settle();
        }
    }

    // Runs until the board is quiet; revives once after a loss when asked to.
    void Settle() {
        driver_.Settle();
        // The flag is cleared before the second settle, so a loss after the revive stands.
        if (reviveLeft_ && LevelScreen::Outcome() == "lost") {
            reviveLeft_ = false;
            LevelScreen::Click(engine_, GameplayNames::ReviveButton);
            driver_.Settle();
        }
    }

    host::Engine engine_;
    // Declared after engine_ because it is built from it; members are initialised in declaration
    // order.
    LevelDriver driver_{engine_};
    const SimOptions& options_;
    bool reviveLeft_ = false;
};

} // namespace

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
