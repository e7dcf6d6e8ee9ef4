// Load test of the game server: 100 connections on 127.0.0.1, each signed in as its own
// player, alternate gamedata/save and gamedata/load of their own key for a fixed time, then
// stop. Options: --duration=SECONDS (default 2; the figure in the notes uses 20) and
// --server-threads=N (default 4). Reports requests per second, p50 and p99 latency, errors,
// and lost writes (a load that does not return the value just saved, or a final read-back
// from a fresh connection that differs from the last value written).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>
#include <wire/DevIdentityToken.h>

#include "ApiClient.h"
#include "server/Server.h"
#include "server/http/ServerLog.h"

namespace {

double g_durationSeconds = 2.0;
int g_serverThreads = 4;
constexpr int kConnections = 100;

struct Worker {
    std::unique_ptr<servertest::ApiClient> client;
    std::string key;
    std::string lastValue;
    std::vector<double> latenciesMs;
    int64_t errors = 0;
    int64_t lostWrites = 0;
};

void ServerLoad(benchmark::State& state) {
    namespace fs = std::filesystem;
    std::random_device random;
    fs::path dir = fs::temp_directory_path() / ("tangle-server-load-" + std::to_string(random()));
    fs::create_directories(dir);
    tangle::server::SetLogSink([](const std::string&) {});
    tangle::server::Settings settings;
    settings.appId = "load-app";
    settings.appSecret = "load-secret";
    settings.identityKey = "load-identity";
    settings.storeKey = "load-store";
    settings.webClientId = "load-client";
    settings.tokenLifetimeSeconds = 3600;
    settings.threads = g_serverThreads;
    std::string error;
    auto server = tangle::server::Server::Start(settings, dir / "load.db", &error);
    if (!server) {
        state.SkipWithError(error.c_str());
        return;
    }

    std::vector<Worker> workers(kConnections);
    for (int i = 0; i < kConnections; ++i) {
        Worker& w = workers[i];
        w.client = std::make_unique<servertest::ApiClient>(server->Port());
        w.client->signing = {settings.appId, settings.appSecret, nullptr};
        Bus::DevIdentityClaims claims;
        claims.aud = settings.webClientId;
        claims.sub = "load-player-" + std::to_string(i);
        claims.exp = settings.Now() + 3600;
        auto auth = w.client->Post("/api/v1/auth/google",
                                   nlohmann::json{{"id_token", Bus::DevIdentityToken::Mint(
                                                                   claims, settings.identityKey)}});
        w.client->bearer = auth.Data().value("token", "");
        w.key = "com.tangle.game.player_data." + std::to_string(i);
        w.latenciesMs.reserve(200000);
    }

    for (auto _ : state) {
        auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(g_durationSeconds);
        std::vector<std::thread> threads;
        for (Worker& w : workers) {
            threads.emplace_back([&w, deadline] {
                auto timed = [&w](auto&& request) {
                    auto start = std::chrono::steady_clock::now();
                    auto answer = request();
                    w.latenciesMs.push_back(std::chrono::duration<double, std::milli>(
                                                std::chrono::steady_clock::now() - start)
                                                .count());
                    if (answer.status != 200 || answer.Code() != 0) ++w.errors;
                    return answer;
                };
                for (int64_t seq = 0; std::chrono::steady_clock::now() < deadline; ++seq) {
                    std::string value = R"({"seq":)" + std::to_string(seq) + R"(,"coins":)" +
                                        std::to_string(seq * 7) + "}";
                    timed([&] {
                        return w.client->Post("/api/v1/gamedata/save",
                                              nlohmann::json{{"key", w.key}, {"value", value}});
                    });
                    w.lastValue = value;
                    auto loaded = timed([&] {
                        return w.client->Get("/api/v1/gamedata/load?key=" +
                                             servertest::Escape(w.key));
                    });
                    if (loaded.Data().value("value", "") != value) ++w.lostWrites;
                }
            });
        }
        for (auto& t : threads)
            t.join();
    }

    // Every last value written must read back from a fresh connection.
    std::vector<double> all;
    int64_t errors = 0, lost = 0;
    for (Worker& w : workers) {
        servertest::ApiClient check(server->Port());
        check.signing = w.client->signing;
        check.bearer = w.client->bearer;
        auto final = check.Get("/api/v1/gamedata/load?key=" + servertest::Escape(w.key));
        if (final.Data().value("value", "") != w.lastValue) ++lost;
        errors += w.errors;
        lost += w.lostWrites;
        all.insert(all.end(), w.latenciesMs.begin(), w.latenciesMs.end());
    }
    std::sort(all.begin(), all.end());
    auto percentile = [&](double p) {
        return all.empty() ? 0.0
                           : all[std::min(all.size() - 1, static_cast<size_t>(p * all.size()))];
    };
    state.counters["requests"] = static_cast<double>(all.size());
    state.counters["req_per_s"] = static_cast<double>(all.size()) / g_durationSeconds;
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["errors"] = static_cast<double>(errors);
    state.counters["lost_writes"] = static_cast<double>(lost);
    if (errors > 0 || lost > 0) state.SkipWithError("errors or lost writes under load");

    server->Stop();
    server.reset();
    tangle::server::SetLogSink(nullptr);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

BENCHMARK(ServerLoad)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    // Our own flag first; the rest goes to Google Benchmark.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--duration=", 11) == 0) {
            g_durationSeconds = std::clamp(std::atof(argv[i] + 11), 0.1, 120.0);
        } else if (std::strncmp(argv[i], "--server-threads=", 17) == 0) {
            g_serverThreads = std::clamp(std::atoi(argv[i] + 17), 1, 32);
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
