// Frame times as a player meets them: a 540 × 960 window on a virtual X display, SDL's
// software renderer, the busiest shipped level (the largest file) played to its win with the
// level tools' winning taps, each once the board is quiet, and every effect on — the screen
// fades up, a quiet spell before the first tap pulses a roll, refused taps shake (one before
// every fifth tap), full rolls burst, ice and locks break, the win panel pops with its
// confetti and flies its coins. The long middle of
// the level plays at four times the game's pace, so more happens in each frame than at the
// normal pace; the opening and the win panel play at the normal pace.
//
// A frame is one pass of the window loop from the start button on: events, the engine's step
// and the picture with its present. Reported in milliseconds: median, 99th percentile and
// worst of the wall time each took, and the same of the processor time the program spent on
// it (the two part when other programs load the machine).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/GameplayScene.h"
#include "app/LevelChoice.h"
#include "app/LevelScreen.h"
#include "app/Scenes.h"
#include "app/desktop/Shot.h"
#include "app/effects/TapHints.h"
#include "game/board/construction/BoardNames.h"
#include "game/board/construction/BoardRegistry.h"
#include "game/board/rolls/Roll.h"
#include "game/flow/GameManager.h"
#include "game/save/Progress.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/sdl/SdlApp.h"
#include "host/store/Prefs.h"
#include "levels/model/BoardModel.h"
#include "levels/model/LevelFile.h"
#include "levels/solver/Solver.h"

namespace levels = tangle::levels;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double FrameBudgetMs = 1000.0 / 60;
constexpr float OpeningSeconds = 16; // at the normal pace, from the start
// The first tap waits for a quiet spell long enough for the pulse hint.
constexpr float FirstTapAt = 0.5f + tangle::TapHints::IdleSeconds + 1;
constexpr float FastPace = 4;
constexpr float WinPanelSeconds = 4; // after the panel pops, at the normal pace
constexpr float MaxLevelSeconds = 240;

// A virtual X display of its own, on a free display number.
struct VirtualDisplay {
    pid_t pid = -1;
    std::string name;
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, 1);
            dup2(devnull, 2);
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "540x960x24",
                   "-nolisten", "tcp", (char*)nullptr);
            _exit(127);
        }
        close(fds[1]);
        char buf[32] = {};
        ssize_t n = read(fds[0], buf, sizeof buf - 1);
        close(fds[0]);
        if (n > 0) name = ':' + std::string(buf, size_t(n)).substr(0, std::string(buf).find('\n'));
    }
    ~VirtualDisplay() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
};

std::vector<levels::Position> WinningTaps(int index, std::string& error) {
    char name[32];
    std::snprintf(name, sizeof name, "/assets/levels/level_%03d.json", index);
    levels::LevelData level;
    if (!levels::LoadLevelFile(std::string(TANGLE_SOURCE_DIR) + name, level, &error)) return {};
    levels::ModelOptions options;
    options.containers = levels::ContainerCount(index);
    levels::SolveResult solved = levels::Solve(level, options, {});
    if (solved.verdict != levels::Verdict::Winnable) error = "the solver found no win";
    return solved.taps;
}

// A roll still waiting behind others: tapping it is refused and shakes it.
bool TapAWaitingRoll(host::Engine& engine) {
    for (tangle::Roll* roll : tangle::BoardRegistry::Of(engine).Rolls())
        if (!roll->isMovable && !roll->isMoved) {
            auto cell = tangle::ParseCellName(roll->gameObject()->name());
            if (cell) tangle::LevelScreen::TapRoll(engine, cell->x, cell->y);
            return true;
        }
    return false;
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double Percentile(std::vector<double> sorted, double p) {
    if (sorted.empty()) return 0;
    size_t i = size_t(p * double(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)];
}

void BM_WindowFramesBusiestLevel(benchmark::State& state) {
    host::LogCapture quiet(true);
    VirtualDisplay display;
    if (display.name.empty()) {
        state.SkipWithError("no virtual X display (is Xvfb installed?)");
        return;
    }
    setenv("DISPLAY", display.name.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const int index = tangle::BusiestShippedLevelIndex();
    std::string error;
    const std::vector<levels::Position> taps = WinningTaps(index, error);
    if (taps.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }

    std::vector<double> frames, cpu;
    bool won = false;
    int refused = 0, pulses = 0;
    for (auto _ : state) {
        host::Engine engine;
        engine.SetAssetRoot(tangle::desktop::DefaultAssetRoot());
        host::sdl::WindowOptions window;
        auto app = host::sdl::SdlApp::OpenWindow(engine, window, &error);
        if (!app) {
            state.SkipWithError(error.c_str());
            return;
        }
        tangle::desktop::AttachInterface(engine, *app);
        tangle::SceneOptions scenes;
        scenes.onlineStartup = false;
        tangle::RegisterScenes(engine, std::move(scenes));
        tangle::Progress::Of(engine).StoreLevel(index);
        tangle::LaunchApplication(engine);

        size_t next = 0;
        bool started = false;
        double panelAt = -1;
        const auto began = Clock::now();
        while (app->PumpEvents()) {
            const auto frameStart = Clock::now();
            const double cpuStart = ThreadCpuMs();
            tangle::GameManager* flow = tangle::GameManager::Instance(engine);
            const double now = engine.Time().unscaledTime;
            if (!started && tangle::LevelScreen::IsBuilt(engine) && now > 0.5) {
                started = tangle::LevelScreen::Click(engine, tangle::GameplayNames::StartButton);
            } else if (started && flow && !flow->isWin && !flow->isRetry) {
                engine.Time().timeScale = now < OpeningSeconds ? 1.f : FastPace;
                if (next < taps.size() && (next > 0 || now > FirstTapAt) &&
                    tangle::LevelScreen::IsQuiet(engine)) {
                    if (next % 5 == 4 && TapAWaitingRoll(engine)) ++refused;
                    tangle::LevelScreen::TapRoll(engine, taps[next].x, taps[next].y);
                    ++next;
                }
            } else if (flow && (flow->isWin || flow->isRetry)) {
                engine.Time().timeScale = 1;
                won = flow->isWin;
                if (panelAt < 0 && flow->winPanel && flow->winPanel->activeSelf()) panelAt = now;
            }
            if (!app->Frame()) break;
            // From the start on: the window's first pictures (fonts, surfaces) are not play.
            if (started)
                frames.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count());
            if (started) cpu.push_back(ThreadCpuMs() - cpuStart);
            if (auto* hints = engine.FindObjectOfType<tangle::TapHints>()) pulses = hints->Pulses();
            if (panelAt >= 0 && now - panelAt > WinPanelSeconds) break;
            if (flow && flow->isRetry && now > OpeningSeconds + MaxLevelSeconds) break;
            if (std::chrono::duration<double>(Clock::now() - began).count() > MaxLevelSeconds)
                break;
            const double spent =
                std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count();
            if (spent < FrameBudgetMs)
                std::this_thread::sleep_for(
                    std::chrono::duration<double, std::milli>(FrameBudgetMs - spent));
        }
    }
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    state.counters["frames"] = double(frames.size());
    state.counters["median_ms"] = Percentile(sorted, 0.5);
    state.counters["p99_ms"] = Percentile(sorted, 0.99);
    state.counters["worst_ms"] = sorted.empty() ? 0 : sorted.back();
    state.counters["over_16_7ms"] = double(
        std::count_if(sorted.begin(), sorted.end(), [](double f) { return f > FrameBudgetMs; }));
    state.counters["won"] = won ? 1 : 0;
    state.counters["refused_taps"] = refused;
    state.counters["pulses"] = pulses;
    state.counters["level"] = index + 1;
    // The program's own work in each frame: what the frame costs when no other program
    // competes for the processor.
    std::sort(cpu.begin(), cpu.end());
    state.counters["cpu_median_ms"] = Percentile(cpu, 0.5);
    state.counters["cpu_p99_ms"] = Percentile(cpu, 0.99);
    state.counters["cpu_worst_ms"] = cpu.empty() ? 0 : cpu.back();
}
BENCHMARK(BM_WindowFramesBusiestLevel)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
