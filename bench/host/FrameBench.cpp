// One frame of the engine with running tweens and updating components, with and without
// many idle objects beside them (which must not cost anything per frame).
#include <benchmark/benchmark.h>

#include "host/engine/Engine.h"
#include "host/tween/Tween.h"

using namespace host;

namespace {

class Spinner : public ComponentOf<Spinner> {
  public:
    float angle = 0;
    void Update() override {
        angle += 90 * Time::deltaTime();
        if (angle > 360) angle -= 360;
    }
};

class Idle : public ComponentOf<Idle> {};

} // namespace

// range(0): running tweens; range(1): updating components; range(2): idle objects.
static void BM_Frame(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < state.range(0); ++i) {
        Transform* t = GameObject::Create("Tweened")->transform();
        // Forever-looping tweens, so every frame of the run has all of them live.
        if (i % 2 == 0)
            Tween::LocalRotate(t, {0, 360, 0}, 1.f, RotateMode::FastBeyond360)
                .SetEase(Ease::Linear)
                .SetLoops(-1);
        else
            Tween::Move(t, {float(i), 2, 3}, 0.7f).SetLoops(-1);
    }
    for (int i = 0; i < state.range(1); ++i)
        GameObject::Create("Updating")->AddComponent<Spinner>();
    for (int i = 0; i < state.range(2); ++i)
        GameObject::Create("Idle")->AddComponent<Idle>();
    engine.Step(1.f / 60.f); // starts everything
    for (auto _ : state)
        engine.Step(1.f / 60.f);
    state.counters["tweens"] = double(Tween::ActiveCount());
    state.counters["updating"] = double(state.range(1));
    state.counters["idle"] = double(state.range(2));
}
BENCHMARK(BM_Frame)
    ->Args({1000, 0, 0})
    ->Args({0, 1000, 0})
    ->Args({1000, 1000, 0})
    ->Args({1000, 1000, 10000})
    ->Args({0, 0, 10000})
    ->Unit(benchmark::kMicrosecond);
