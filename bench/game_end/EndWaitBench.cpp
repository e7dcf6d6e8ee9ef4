// The wait at the end of a level: each sampled shipped level is solved by the level tools,
// its winning taps are played on the real level screen as a patient player plays them (each
// once the board is quiet), and the game clock is read from the last tap to the moment the
// board reports the win and to the moment the win panel shows. The figures are the median and
// the worst over the sample, in seconds of game time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GameplayScene.h"
#include "app/LevelChoice.h"
#include "app/Scenes.h"
#include "app/sim/LevelDriver.h"
#include "game/flow/GameManager.h"
#include "game/save/Progress.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "levels/model/BoardModel.h"
#include "levels/model/LevelFile.h"
#include "levels/model/LevelSet.h"
#include "levels/solver/Solver.h"

namespace {

using namespace tangle;

constexpr float FrameStep = 1.f / 60;
constexpr float MaxEndSeconds = 60;

struct EndWait {
    bool won = false;
    float toWon = 0;   // last tap to the board's win
    float toPanel = 0; // last tap to the win panel on screen
};

EndWait PlayToTheEnd(int index, const std::vector<levels::Position>& taps) {
    std::string error;
    std::optional<ChosenLevel> chosen = ChooseLevel(std::nullopt, index, error);
    EndWait wait;
    if (!chosen) return wait;
    host::Engine engine;
    SceneOptions scene;
    scene.levels = std::move(chosen->levels);
    scene.onlineStartup = false;
    RegisterScenes(engine, std::move(scene));
    sim::LevelDriver::FixToolRandom();
    Progress::Of(engine).StoreLevel(index);
    LaunchApplication(engine);
    sim::LevelDriver driver(engine);
    if (!driver.WaitUntilBuilt()) return wait;
    driver.PressStart();
    for (const levels::Position& tap : taps)
        if (!driver.Tap({tap.x, tap.y})) break;
    const double lastTap = engine.Time().time;
    GameManager* flow = GameManager::Instance(engine);
    if (!flow) return wait;
    engine.RunUntil([flow] { return flow->isWin || flow->isRetry; }, MaxEndSeconds, FrameStep);
    if (!flow->isWin) return wait;
    wait.toWon = float(engine.Time().time - lastTap);
    // The last level shows its coming-soon panel instead.
    auto panelShown = [flow] {
        for (const auto& panel : {flow->winPanel, flow->commingSoonPanel})
            if (panel && panel->activeSelf()) return true;
        return false;
    };
    engine.RunUntil(panelShown, MaxEndSeconds, FrameStep);
    wait.toPanel = float(engine.Time().time - lastTap);
    wait.won = panelShown();
    return wait;
}

struct Sampled {
    int index;
    std::vector<levels::Position> taps;
};

// Every step-th shipped level and the last, with the solver's winning taps.
std::vector<Sampled> SolvedSample(int step) {
    std::string error;
    std::vector<std::string> files =
        levels::ListLevelFiles(std::string(TANGLE_SOURCE_DIR) + "/assets/levels", &error);
    std::vector<int> indexes;
    for (int i = 0; i < int(files.size()); i += step)
        indexes.push_back(i);
    if (!files.empty() && indexes.back() != int(files.size()) - 1)
        indexes.push_back(int(files.size()) - 1);
    std::vector<Sampled> sample;
    for (int i : indexes) {
        levels::LevelData level;
        if (!levels::LoadLevelFile(files[size_t(i)], level, &error)) continue;
        levels::ModelOptions options;
        options.containers = levels::ContainerCount(i);
        levels::SolveResult solved = levels::Solve(level, options, {});
        if (solved.verdict == levels::Verdict::Winnable) sample.push_back({i, solved.taps});
    }
    return sample;
}

float Median(std::vector<float> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One iteration plays the whole sample; the counters are game seconds.
void BM_EndOfLevelWait(benchmark::State& state) {
    host::LogCapture quiet(true);
    static const std::vector<Sampled> sample = SolvedSample(int(state.range(0)));
    if (sample.empty()) {
        state.SkipWithError("no shipped level could be solved");
        return;
    }
    std::vector<float> toWon, toPanel;
    int notWon = 0;
    for (auto _ : state) {
        toWon.clear();
        toPanel.clear();
        notWon = 0;
        for (const Sampled& s : sample) {
            EndWait wait = PlayToTheEnd(s.index, s.taps);
            if (!wait.won) {
                ++notWon;
                continue;
            }
            toWon.push_back(wait.toWon);
            toPanel.push_back(wait.toPanel);
        }
    }
    if (toPanel.empty()) {
        state.SkipWithError("no sampled level was won");
        return;
    }
    state.counters["levels"] = double(toPanel.size());
    state.counters["not_won"] = notWon;
    state.counters["median_to_won_s"] = Median(toWon);
    state.counters["worst_to_won_s"] = *std::max_element(toWon.begin(), toWon.end());
    state.counters["median_to_panel_s"] = Median(toPanel);
    state.counters["worst_to_panel_s"] = *std::max_element(toPanel.begin(), toPanel.end());
}
BENCHMARK(BM_EndOfLevelWait)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
