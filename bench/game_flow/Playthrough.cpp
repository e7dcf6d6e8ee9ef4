// A patient playthrough of a fixture level on the real level screen: start, tap each roll,
// wait until the board is quiet, until the win panel and the coin pile are done. Reports how
// many simulated frames the core runs per second of real time.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "app/GameplayScene.h"
#include "app/LevelScreen.h"
#include "app/Scenes.h"
#include "game/board/level/LevelFile.h"
#include "host/Log.h"
#include "host/engine/Engine.h"

namespace {

tangle::LevelFile Fixture(const std::string& name) {
    std::ifstream in(std::string(TANGLE_SOURCE_DIR) + "/tests/fixtures/" + name + ".json");
    std::stringstream text;
    text << in.rdbuf();
    return tangle::LevelFile::FromText(text.str());
}

void BM_PatientPlaythrough(benchmark::State& state) {
    using namespace tangle;
    host::LogCapture quiet(true);
    const std::vector<LevelFile> levels{Fixture("quick_win")};
    long long frames = 0;
    bool won = true;
    for (auto _ : state) {
        host::Engine engine;
        SceneOptions options;
        options.levels = levels;
        options.onlineStartup = false;
        RegisterScenes(engine, options);
        LaunchApplication(engine);
        LevelScreen::WaitUntilBuilt(engine, 5.f);
        LevelScreen::Click(engine, GameplayNames::StartButton);
        LevelScreen::Settle(engine, 30.f);
        for (auto [x, y] : {std::pair{0, 1}, std::pair{1, 1}}) {
            LevelScreen::TapRoll(engine, x, y);
            LevelScreen::Settle(engine, 30.f);
        }
        won = won && LevelScreen::Outcome() == "won";
        frames += engine.FrameCount();
    }
    if (!won) state.SkipWithError("the playthrough did not win");
    state.counters["sim_frames_per_s"] =
        benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["frames_per_run"] = double(frames) / double(state.iterations());
    state.counters["levels"] = double(levels.size());
    state.counters["taps"] = 2;
}
BENCHMARK(BM_PatientPlaythrough)->Unit(benchmark::kMillisecond);

} // namespace
