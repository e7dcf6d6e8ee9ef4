// Building levels of growing size, and one frame of a busy level: seven full containers,
// three columns paying rope, 150 rolls on the board.
#include <benchmark/benchmark.h>

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "game/board/construction/BoardRegistry.h"
#include "game/board/construction/BoardScreen.h"
#include "game/board/construction/LevelSpawner.h"
#include "game/board/rolls/Roll.h"
#include "game/board/rolls/RollsManager.h"
#include "game/board/rope/KnotsHolder.h"
#include "game/flow/GameManager.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/input/TapTarget.h"
#include "host/store/Prefs.h"

namespace {

using namespace tangle;
// Generates board JSON in memory, plays it through the game's own spawner and manager, and times
// two things: spawning a level at three sizes, and one engine step of a level held in a fixed busy
// state. BoardText writes the text, Screen sets up engine, board and manager around it, and
// BusyLevel starts the game, taps the front row and checks the outcome. When the level stops being
// busy, it is rebuilt with the timer paused. The codes here are the colours that the board cells
// cycle through.
constexpr int Codes[] = {2, 4, 8, 16, 32, 64, 128, 256, 512};

// A width × depth board mixed like the shipped levels (about 5 % obstacles, 14 % hidden,
// 2 % frozen, 1 % keys and 1 % locks), and queue columns of the given colours, 20 holders
// each. The front row starts with `front`.
std::string BoardText(int width, int depth, const std::vector<int>& columnColors,
                      const std::vector<int>& front = {}) {
    nlohmann::json level;
    level["gridSize"] = {{"x", width}, {"y", depth}};
    nlohmann::json blocks = nlohmann::json::array();
    // Rows are written from the highest y down, so the front row, y = depth - 1, comes first in
    // the blocks.
    for (int y = depth - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            int i = x + y * width;
            bool given = y == depth - 1 && x < int(front.size());
            // Cells not covered by front cycle through the nine codes, except that every
            // eighteenth gets 0, an obstacle: cell 17 gets 0, cell 20 gets Codes[2], which is 8.
            int color = given ? front[size_t(x)] : i % 18 == 17 ? 0 : Codes[i % 9];
            nlohmann::json state = {{"color", color}};
            // The given front rolls carry no flags, since BusyLevel has to tap them straight away.
            // On other cells flags can coincide: cell 45 is both hidden (45 % 7 is 3) and locked.
            if (!given) {
                state["isHidden"] = i % 7 == 3;
                state["isFrozen"] = i % 50 == 11;
                state["isKey"] = i % 80 == 5;
                state["isLocked"] = i % 80 == 45;
            }
            blocks.push_back({{"position", {{"x", x}, {"y", y}}}, {"state", state}});
        }
    level["blocks"] = blocks;
    nlohmann::json queues = nlohmann::json::array();
    for (int color : columnColors) {
        nlohmann::json column = nlohmann::json::array();
        for (int k = 0; k < 20; ++k)
            column.push_back({{"color", color}});
        queues.push_back({{"column", column}});
    }
    level["blindQueues"] = queues;
    return level.dump();
}

// The engine is declared first, so it is built before the other members and destroyed after them.
// The game pointer refers to a component created in that engine and is of no use once the Screen
// is gone.
struct Screen {
    host::Engine engine;
    BoardScreen board;
    GameManager* game = nullptr;

    explicit Screen(std::string text, int levelIndex = 0) {
        host::Log::SetEchoToStderr(false);
        engine.MakeCurrent();
        // The level played comes from the stored progress, as in the game.
        host::PlayerPrefs::SetInt(GameManager::LevelKey, levelIndex);
        CreateBoardCamera(engine);
        host::GameObject* root = engine.CreateObject("Level");
        board = BuildBoardScreen(engine, root);
        // The list is filled with copies of the one text up to the wanted index: level index 24
        // needs 25 entries.
        board.spawner->levelsJson.assign(size_t(levelIndex + 1),
                                         LevelFile::FromText(std::move(text)));
        game = engine.CreateObject("GameManager", root->transform())->AddComponent<GameManager>();
        game->levelSpawner = board.spawner;
    }
};

void BM_SpawnLevel(benchmark::State& state) {
    int n = int(state.range(0));
    Screen screen(BoardText(n, n, {2, 4, 8, 16, 32}));
    LevelSpawner& spawner = *screen.board.spawner;
    for (auto _ : state) {
        spawner.SpawnLevel(0);
        state.PauseTiming();
        // Clearing and the step that frees the objects run with the timer paused, so only
        // SpawnLevel is measured and each pass starts from a cleared board.
        spawner.ClearSpawnedLevel();
        screen.engine.Step(1.f / 60); // frees the cleared level
        state.ResumeTiming();
    }
    // The complexity is fitted against the number of cells, not the side: 100, 400 and 1600 for
    // the three arguments.
    state.SetComplexityN(n * n);
    state.counters["cells"] = double(n * n);
}
BENCHMARK(BM_SpawnLevel)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond)->Complexity();

// Seven front-row rolls land in the seven containers, three of them with a matching column
// each that pays rope; 150 rolls stay on the board. Rebuilt whenever that no longer holds.
struct BusyLevel {
    static constexpr int Width = 14, Depth = 12, Containers = 7, PayingColumns = 3;
    // The board has 14 × 12 = 168 cells. Nine of them (17, 35 and so on up to 161) get colour 0,
    // which leaves 159, and seven taps bring that to 152, only just above this limit. Changing the
    // size or the colour pattern can make Build throw.
    static constexpr int BoardRolls = 150;
    std::unique_ptr<Screen> screen;

    void Build() {
        // The old screen goes first. With the assignment alone, it would be destroyed only after
        // the new one had already made its engine current.
        screen.reset();
        // The first three front rolls match the three columns; the other four wait.
        screen = std::make_unique<Screen>(
            BoardText(Width, Depth, {2, 4, 8}, {2, 4, 8, 16, 32, 64, 128}), 24);
        screen->engine.Step(1.f / 60);
        screen->engine.Step(1.f / 60);
        screen->game->StartGame();
        // Taps Roll_0_11 to Roll_6_11, the cells whose colours were given through front.
        for (int x = 0; x < Containers; ++x)
            screen->engine.Find("Roll_" + std::to_string(x) + "_" + std::to_string(Depth - 1))
                ->GetComponent<host::TapTarget>()
                ->Tap();
        // Gives the tapped rolls half a second to land and start paying. The checks after it
        // throw, so that no timing is reported for a board that does not match the description.
        screen->engine.RunFor(0.5f);
        if (Paying() != PayingColumns)
            throw std::logic_error("the busy level does not pay from 3 columns");
        if (ContainersUsed() != Containers)
            throw std::logic_error("the busy level does not fill its 7 containers");
        if (RollsOnBoard() < BoardRolls)
            throw std::logic_error("the busy level keeps fewer than 150 rolls on the board");
    }

    // Compares for exact equality, so a change in either direction triggers a rebuild. The roll
    // count is left out, as the benchmark taps nothing after Build.
    bool StillBusy() const { return Paying() == PayingColumns && ContainersUsed() == Containers; }

    int Paying() const {
        int n = 0;
        // A column without a front holder yields null and counts as not paying.
        for (const auto& column : screen->board.spawner->columnTransforms)
            if (auto* h = LevelSpawner::FrontHolder(column.get()); h && h->isHolderBusy) ++n;
        return n;
    }

    int ContainersUsed() const {
        const RollsManager& rolls = *screen->board.rollsManager;
        return int(rolls.rollContainers.size()) - rolls.EmptyContainerCount();
    }

    int RollsOnBoard() const {
        int n = 0;
        for (const Roll* roll : BoardRegistry::Of(screen->engine).Rolls())
            if (!roll->isMoved) ++n;
        return n;
    }
};

void BM_BusyFrame(benchmark::State& state) {
    BusyLevel level;
    level.Build();
    for (auto _ : state) {
        level.screen->engine.Step(1.f / 60);
        // This check belongs to the timed iteration; only the rebuild is paused.
        if (!level.StillBusy()) {
            state.PauseTiming();
            level.Build();
            state.ResumeTiming();
        }
    }
    state.counters["board_rolls"] = double(level.RollsOnBoard());
    state.counters["containers"] = double(level.screen->board.rollsManager->rollContainers.size());
    state.counters["containers_used"] = double(level.ContainersUsed());
    state.counters["paying_columns"] = double(level.Paying());
    state.counters["objects"] = double(level.screen->engine.ObjectCount());
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMicrosecond);

} // namespace
