// Drawing one frame of a busy level at 540 × 960 with the software renderer: the world and
// interface draw lists, then submitting them. The level is the largest of the shipped set,
// started, with rolls tapped into the containers and ropes paying out.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/LevelChoice.h"
#include "app/Scenes.h"
#include "app/desktop/Shot.h"
#include "game/board/construction/BoardRegistry.h"
#include "game/board/rolls/Roll.h"
#include "host/draw/UiDraw.h"
#include "host/draw/WorldDraw.h"

using namespace tangle::desktop;

namespace {

struct Busy {
    HeadlessSession session;
    bool ok = false;
    Busy() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        DesktopOptions o;
        o.command = "shot";
        o.levelIndex = tangle::BusiestShippedLevelIndex();
        std::string error;
        bool bad = false;
        ok = session.Open(o, error, bad);
        if (!ok) return;
        // Tap movable rolls until the containers are busy.
        for (int round = 0; round < 6; ++round) {
            for (tangle::Roll* r : tangle::BoardRegistry::Of(session.engine()).Rolls())
                if (r->isMovable && !r->isMoved) {
                    std::string n = r->gameObject()->name();
                    int x = std::atoi(n.c_str() + n.find('_') + 1);
                    int y = std::atoi(n.c_str() + n.rfind('_') + 1);
                    session.Tap({x, y});
                    break;
                }
            session.Run(0.15f);
        }
    }
};

void BM_RenderBusyFrame(benchmark::State& state) {
    Busy busy;
    if (!busy.ok) {
        state.SkipWithError("could not open the level");
        return;
    }
    for (auto _ : state)
        busy.session.app().Render();
    state.counters["triangles"] = double(busy.session.app().lastFrame().vertices.size() / 3);
    state.counters["texts"] = double(busy.session.app().lastFrame().texts.size());
    state.counters["width"] = 540;
    state.counters["height"] = 960;
}
BENCHMARK(BM_RenderBusyFrame)->Unit(benchmark::kMillisecond);

void BM_BuildDrawListsOnly(benchmark::State& state) {
    Busy busy;
    if (!busy.ok) {
        state.SkipWithError("could not open the level");
        return;
    }
    host::draw::DrawList list;
    for (auto _ : state) {
        // Without this the list would grow with every pass, and the counters below would add up
        // all passes instead of describing the last one.
        list.Clear();
        host::draw::DrawWorld(busy.session.engine(), {540, 960}, list);
        host::draw::DrawInterface(busy.session.engine(), {540, 960}, list);
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["triangles"] = double(list.vertices.size() / 3);
    state.counters["texts"] = double(list.texts.size());
}
BENCHMARK(BM_BuildDrawListsOnly)->Unit(benchmark::kMillisecond);

} // namespace
