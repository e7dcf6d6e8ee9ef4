// Level tools: solver time per shipped level (median and worst over the set), generator time
// per level at points along the difficulty curve, and the difficulty of the whole shipped set
// (200 games a level for each of the person model and the random player) on every core.
#include "levels/generator/Generator.h"
#include "levels/model/BoardModel.h"
#include "levels/model/LevelFile.h"
#include "levels/model/LevelSet.h"
#include "levels/solver/Difficulty.h"
#include "levels/solver/Solver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <thread>

using namespace tangle::levels;

namespace {

const std::vector<LevelData>& ShippedSet() {
    static const std::vector<LevelData> set = [] {
        std::vector<LevelData> levels;
        std::string error;
        for (const std::string& file :
             ListLevelFiles(std::string(TANGLE_SOURCE_DIR) + "/assets/levels", &error)) {
            LevelData l;
            if (LoadLevelFile(file, l, &error)) levels.push_back(std::move(l));
        }
        return levels;
    }();
    return set;
}

// One iteration solves every shipped level once; the counters give the per-level spread.
void BM_SolveShippedSet(benchmark::State& state) {
    const std::vector<LevelData>& set = ShippedSet();
    if (set.empty()) {
        state.SkipWithError("no shipped levels found");
        return;
    }
    std::vector<double> ms(set.size());
    for (auto _ : state) {
        for (size_t i = 0; i < set.size(); ++i) {
            ModelOptions o;
            o.containers = ContainerCount(static_cast<int>(i));
            auto start = std::chrono::steady_clock::now();
            SolveResult r = Solve(set[i], o, {});
            ms[i] =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            benchmark::DoNotOptimize(r.taps.data());
        }
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    state.counters["levels"] = static_cast<double>(set.size());
    state.counters["median_ms"] = sorted[sorted.size() / 2];
    state.counters["worst_ms"] = sorted.back();
    state.counters["worst_level"] =
        static_cast<double>(std::max_element(ms.begin(), ms.end()) - ms.begin());
}
BENCHMARK(BM_SolveShippedSet)->Unit(benchmark::kMillisecond);

void BM_GenerateLevel(benchmark::State& state) {
    const int index = static_cast<int>(state.range(0));
    uint64_t seed = 1;
    for (auto _ : state) {
        GeneratedLevel g;
        bool ok = GenerateLevel(index, seed++, GeneratorOptions{}, g, nullptr);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["level_index"] = double(index);
}
BENCHMARK(BM_GenerateLevel)
    ->Arg(0)
    ->Arg(100)
    ->Arg(300)
    ->Arg(600)
    ->Arg(839)
    ->Unit(benchmark::kMillisecond);

// One iteration measures every shipped level as `difficulty assets/levels` does.
void BM_DifficultyShippedSet(benchmark::State& state) {
    const std::vector<LevelData>& set = ShippedSet();
    if (set.empty()) {
        state.SkipWithError("no shipped levels found");
        return;
    }
    std::vector<int> indexes(set.size());
    std::iota(indexes.begin(), indexes.end(), 0);
    const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    DifficultyOptions options;
    for (auto _ : state) {
        std::vector<LevelDifficulty> d =
            MeasureDifficulties(set, indexes, options, threads, nullptr);
        benchmark::DoNotOptimize(d.data());
    }
    state.counters["levels"] = static_cast<double>(set.size());
    state.counters["runs"] = options.runs;
    state.counters["threads"] = threads;
}
BENCHMARK(BM_DifficultyShippedSet)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// One tap on a large shipped board, run until the board is quiet.
void BM_ModelTap(benchmark::State& state) {
    const std::vector<LevelData>& set = ShippedSet();
    if (set.empty()) {
        state.SkipWithError("no shipped levels found");
        return;
    }
    ModelOptions o;
    o.containers = 7;
    BoardModel start(set.back(), o);
    std::vector<int> taps = start.TappableRolls();
    for (auto _ : state) {
        BoardModel m = start;
        m.Tap(taps.front());
        benchmark::DoNotOptimize(m.Hash());
    }
    state.counters["blocks"] = double(set.back().blocks.size());
    state.counters["columns"] = double(set.back().blindQueues.size());
    state.counters["containers"] = o.containers;
}
BENCHMARK(BM_ModelTap);

} // namespace
