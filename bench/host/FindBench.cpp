// Find by name among many objects: the board looks cells up by name on every move.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "host/engine/Engine.h"

using namespace host;

// Times finding objects by name in a crowded engine, once with names that exist and once with a
// name that does not, and destroying a parent whose children all share a name. Both searches
// create their objects before the loop and never step the engine. The names searched here are
// distinct, as the remainder and quotient by 100 together identify i.
static void BM_FindByName(benchmark::State& state) {
    Engine engine;
    const int count = int(state.range(0));
    std::vector<std::string> names;
    GameObject* board = GameObject::Create("Board");
    for (int i = 0; i < count; ++i) {
        names.push_back("Roll_" + std::to_string(i % 100) + "_" + std::to_string(i / 100));
        GameObject::Create(names.back(), board->transform());
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.Find(names[i]));
        // The stride shares no factor with 10,000, so every name is visited before one repeats, in
        // scattered order: 0, 7919, 5838 and so on.
        i = (i + 7919) % names.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["objects"] = double(count);
}
BENCHMARK(BM_FindByName)->Arg(10000);

static void BM_FindMissingName(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 10000; ++i)
        GameObject::Create("Obstacle_" + std::to_string(i));
    // All objects are named Obstacle_ plus a number, so every search fails.
    const std::string missing = "Roll_3_4";
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.Find(missing));
    state.counters["objects"] = 10000;
}
BENCHMARK(BM_FindMissingName);

// Clearing a board where many objects share one name (copies of one template).
static void BM_DestroyManySameNamed(benchmark::State& state) {
    Engine engine;
    for (auto _ : state) {
        state.PauseTiming();
        GameObject* board = GameObject::Create("Board");
        for (int i = 0; i < state.range(0); ++i)
            GameObject::Create("Knot(Clone)", board->transform());
        // Only the Destroy call is timed; creating the children and the engine step afterwards are
        // not.
        state.ResumeTiming();
        engine.Destroy(board);
        state.PauseTiming();
        engine.Step(1.f / 60.f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DestroyManySameNamed)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);
