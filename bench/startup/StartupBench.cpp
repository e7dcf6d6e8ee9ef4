// Where a cold start of the game goes, headless: starting the embedded game server on an
// existing data folder, and the application's start from launch to the built level screen
// with a silent sign-in against it (the second and later starts; the first waits for the
// player). The real program adds its window and first frame (see the README's figures).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "app/embedded/EmbeddedServer.h"
#include "app/sim/StartupRun.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/store/Prefs.h"
#include "server/http/ServerLog.h"

namespace {

namespace fs = std::filesystem;
using namespace tangle;

struct DataDir {
    DataDir() {
        std::random_device random;
        path = fs::temp_directory_path() / ("tangle-bench-start-" + std::to_string(random()));
        server::SetLogSink([](const std::string&) {});
        host::Log::SetEchoToStderr(false);
        // A first start signs in through the chooser, so the measured ones sign in silently.
        auto embedded = embedded::EmbeddedServer::Start(path, nullptr);
        host::Engine engine;
        sim::PrepareOnlineEngine(engine, path, embedded->clientSettingsFile(), nullptr);
        sim::StartupPolicy policy;
        policy.account = "Bench";
        sim::StartupRun(engine, nullptr).Run(policy);
        host::PlayerPrefs::Save();
    }
    ~DataDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

DataDir& Shared() {
    static DataDir dir;
    return dir;
}

void BM_EmbeddedServerStart(benchmark::State& state) {
    DataDir& dir = Shared();
    for (auto _ : state) {
        auto embedded = embedded::EmbeddedServer::Start(dir.path, nullptr);
        benchmark::DoNotOptimize(embedded);
    }
}
BENCHMARK(BM_EmbeddedServerStart)->Unit(benchmark::kMillisecond);

void BM_SilentStartToLevelScreen(benchmark::State& state) {
    DataDir& dir = Shared();
    auto embedded = embedded::EmbeddedServer::Start(dir.path, nullptr);
    long long frames = 0;
    for (auto _ : state) {
        host::Engine engine;
        sim::PrepareOnlineEngine(engine, dir.path, embedded->clientSettingsFile(), nullptr);
        sim::StartupOutcome outcome = sim::StartupRun(engine, nullptr).Run({});
        if (!outcome.signedIn) state.SkipWithError("the start did not sign in");
        frames = outcome.frames;
        host::PlayerPrefs::Save();
    }
    state.counters["frames"] = double(frames);
}
BENCHMARK(BM_SilentStartToLevelScreen)->Unit(benchmark::kMillisecond);

} // namespace
