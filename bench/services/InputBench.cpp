// Routing one press among many tap targets (a large board), the frame included.
#include <benchmark/benchmark.h>

#include "host/engine/Engine.h"
#include "host/input/Input.h"
#include "host/input/TapTarget.h"
#include "host/render/Camera.h"

namespace {

// Builds the board once, then measures whole frames that each carry one press.
void BM_PressAmongTapTargets(benchmark::State& state) {
    host::Engine engine;
    auto* cam = host::GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 20, -10});
    cam->transform()->SetEulerAngles({60, 0, 0});
    cam->AddComponent<host::Camera>();
    int side = int(state.range(0));
    int taps = 0;
    for (int x = 0; x < side; ++x)
        for (int z = 0; z < side; ++z) {
            auto* g =
                host::GameObject::Create("Roll_" + std::to_string(x) + "_" + std::to_string(z));
            // Centres the board on x: side 12 puts x at -6 to 5 and z at 0 to 11.
            g->transform()->SetPosition({float(x - side / 2), 0, float(z)});
            g->AddComponent<host::TapTarget>()->onTap = [&] { ++taps; };
        }
    for (auto _ : state) {
        // Posted before Step so that this frame handles it. Only the Down is sent, never a
        // release.
        host::Input::PostPointer({host::PointerEvent::Type::Down, {270, 300}});
        engine.Step(1 / 60.f);
    }
    state.counters["targets"] = double(side * side);
    benchmark::DoNotOptimize(taps);
}
// The argument is the side, so the runs have 144 and 1024 targets.
BENCHMARK(BM_PressAmongTapTargets)->Arg(12)->Arg(32);

} // namespace
