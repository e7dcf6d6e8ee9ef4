// Instantiating and destroying a 20-object template, from a factory and from a live copy.
#include <benchmark/benchmark.h>

#include <string>

#include "host/engine/Engine.h"

using namespace host;

namespace {

// Compares two ways of making copies of the same 20-object tree: from a function registered under
// a template name, and from a tree that already stands in the scene. Both runs make and destroy
// 1000 copies, then step the engine once, all of it timed. Each object carries a Part with its
// index and a reference to the top of its tree.
class Part : public ComponentOf<Part> {
  public:
    Ref<GameObject> root;
    int index = 0;
};

void BuildTwenty(GameObject& root) {
    root.SetName("Spool");
    root.AddComponent<Part>()->root = &root;
    Transform* parent = root.transform();
    for (int i = 1; i < 20; ++i) {
        GameObject* g = GameObject::Create("Ring_" + std::to_string(i), parent);
        auto* part = g->AddComponent<Part>();
        part->root = &root;
        part->index = i;
        // Rings 1 to 5 hang from the root, 6 to 10 from Ring_5, 11 to 15 from Ring_10 and 16 to 19
        // from Ring_15.
        if (i % 5 == 0) parent = g->transform(); // a few levels deep
    }
}

} // namespace

static void BM_InstantiateDestroyFactory(benchmark::State& state) {
    Engine engine;
    engine.RegisterTemplate("Board/Spool", BuildTwenty);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            engine.Destroy(engine.Instantiate("Board/Spool", Vec3{1, 0, 2}, Quat::Identity()));
        engine.Step(1.f / 60.f); // frees the memory
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    state.counters["copies"] = 1000;
    state.counters["objects_per_copy"] = 20;
}
BENCHMARK(BM_InstantiateDestroyFactory)->Unit(benchmark::kMillisecond);

static void BM_InstantiateDestroyLiveCopy(benchmark::State& state) {
    Engine engine;
    GameObject* live = GameObject::Create("Spool");
    // Built once outside the loop and never destroyed there, so every copy has the same source.
    BuildTwenty(*live);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            engine.Destroy(engine.Instantiate(Template(live), Vec3{1, 0, 2}, Quat::Identity()));
        engine.Step(1.f / 60.f);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    state.counters["copies"] = 1000;
    state.counters["objects_per_copy"] = 20;
}
BENCHMARK(BM_InstantiateDestroyLiveCopy)->Unit(benchmark::kMillisecond);
