// Load test of the game server: tangle-server programs on one database (SQLite, or PostgreSQL
// in a throw-away cluster of its own), 100 connections on 127.0.0.1 spread over them, each
// signed in as its own player, for a fixed time, then stop. Two workloads:
//   save      alternate gamedata/save and gamedata/load of the player's own key;
//   purchase  recharge/create then recharge/submit of a fresh genuine purchase token.
// Options: --backend=sqlite|postgresql (default sqlite), --servers=N (default 1; more than one
// needs postgresql), --duration=SECONDS (default 2; the figures in the notes use 20),
// --server-threads=N (default: the server's own, one for every four cores) and --db-connections=N
// (per server, default 8). Reports requests per second, p50 and p99 latency, errors, and lost
// writes (a load that does not return the value just saved, or a final read-back through another
// server that differs from the last value written); the purchase workload counts a submit that is
// not "paid" as an error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>
#include <wire/DevIdentityToken.h>
#include <wire/PurchaseToken.h>

#include "ApiClient.h"
#include "PostgresCluster.h"
#include "ServerProcess.h"
#include "TempDir.h"

namespace {

// Filled once by main before any benchmark runs and only read afterwards, so the worker threads
// need no lock around it.
struct Options {
    double durationSeconds = 2.0;
    int serverThreads = 0; // 0: the server's default
    int servers = 1;
    int dbConnections = 8;
    bool postgres = false;
} g_options;

// One thread, one client and one signed-in player for each connection.
constexpr int kConnections = 100;
// This key and the store key go into every server's settings and also sign the bench's own
// identity and purchase tokens, so both sides must use the same constants or sign-ins and submits
// would be refused.
constexpr const char* kIdentityKey = "load-identity";
constexpr const char* kStoreKey = "load-store";

// Wall-clock seconds since the Unix epoch, for dates inside tokens. Latencies and the deadline use
// steady_clock instead, which a clock adjustment cannot move.
int64_t Now() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// State of one connection. During the run only its own thread touches it, so nothing here is
// atomic; ServerLoad reads the totals after joining the threads.
struct Worker {
    std::unique_ptr<servertest::ApiClient> client;
    int server = 0;
    std::string key;
    std::string lastValue;
    std::vector<double> latenciesMs;
    int64_t errors = 0;
    int64_t lostWrites = 0;
};

// The servers of one run and the database behind them.
struct Fleet {
    // Members are destroyed in reverse order: the server objects go first, then the cluster, then
    // this directory, which holds the settings, the logs and the SQLite file the servers use.
    servertest::TempDir temp{"tangle-server-load-"};
    std::unique_ptr<servertest::PostgresCluster> cluster;
    std::vector<std::unique_ptr<servertest::ServerProcess>> servers;

    // "" when every server serves, else why not.
    std::string Start() {
        std::string db = "sqlite:" + (temp.path / "load.db").string(), why;
        if (g_options.postgres) {
            cluster = servertest::PostgresCluster::Start(&why);
            if (!cluster) return why;
            db = cluster->Url(cluster->CreateDatabase());
        } else if (g_options.servers > 1) {
            // More than one server is accepted only with PostgreSQL; a SQLite run stops here
            // before any process is started.
            return "several servers need --backend=postgresql";
        }
        nlohmann::json settings{{"app_id", "load-app"},
                                {"app_secret", "load-secret"},
                                {"identity_key", kIdentityKey},
                                {"store_key", kStoreKey},
                                {"web_client_id", "load-client"},
                                {"token_lifetime_seconds", 3600},
                                {"database_connections", g_options.dbConnections}};
        // Left out when zero, so that the server picks its own thread count.
        if (g_options.serverThreads > 0) settings["threads"] = g_options.serverThreads;
        // The temporary stream is closed at the end of this statement, so the settings are on disk
        // before the first server is started.
        std::ofstream(temp.path / "settings.json") << settings.dump();
        for (int i = 0; i < g_options.servers; ++i) {
            // Port 0 in the listen address lets the system pick a free port, so several servers
            // can share the host; Client later asks each process for the port it got.
            servers.push_back(std::make_unique<servertest::ServerProcess>(
                std::vector<std::string>{"--listen", "127.0.0.1:0", "--db", db, "--settings",
                                         (temp.path / "settings.json").string()},
                temp.path / ("server" + std::to_string(i) + ".log")));
            if (servers.back()->Port() == 0)
                return "a server did not start: " + servers.back()->Log();
        }
        return "";
    }

    std::unique_ptr<servertest::ApiClient> Client(int server) const {
        auto client = std::make_unique<servertest::ApiClient>(servers[server]->Port());
        client->signing = {"load-app", "load-secret", nullptr};
        return client;
    }
};

// Runs one request and records its latency whether it succeeded or not. Anything but HTTP 200 with
// code 0 counts as an error, and the answer is still returned for further checks.
template <class Request> auto Timed(Worker& w, Request&& request) {
    auto start = std::chrono::steady_clock::now();
    auto answer = request();
    w.latenciesMs.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    if (answer.status != 200 || answer.Code() != 0) ++w.errors;
    return answer;
}

void SaveAndLoad(Worker& w, int64_t seq) {
    // The value changes with every round, so a stale read shows up: seq 3 gives
    // {"seq":3,"coins":21}. It is sent as a string and compared as one.
    std::string value =
        R"({"seq":)" + std::to_string(seq) + R"(,"coins":)" + std::to_string(seq * 7) + "}";
    Timed(w, [&] {
        return w.client->Post("/api/v1/gamedata/save",
                              nlohmann::json{{"key", w.key}, {"value", value}});
    });
    // Set whatever the save answered, so a save that failed can show up as a lost write as well as
    // an error.
    w.lastValue = value;
    auto loaded = Timed(
        w, [&] { return w.client->Get("/api/v1/gamedata/load?key=" + servertest::Escape(w.key)); });
    if (loaded.Data().value("value", "") != value) ++w.lostWrites;
}

void Purchase(Worker& w, int64_t seq) {
    auto created = Timed(w, [&] {
        return w.client->Post("/api/v1/recharge/create",
                              nlohmann::json{{"product_id", "coins_pack_1"}});
    });
    std::string orderNo = created.Data().value("order_no", "");
    Bus::PurchasePayload payload;
    payload.product_id = "coins_pack_1";
    // The order number just created is built into the order id and carried in the payload, tying
    // this token to this order.
    payload.order_id = "GPA.load-" + orderNo;
    payload.obfuscated_account_id = orderNo;
    // Milliseconds, unlike the token expiry in ServerLoad, which is in seconds.
    payload.purchase_time = Now() * 1000;
    // The key differs between workers and seq between rounds, so no two tokens of a run share a
    // nonce.
    payload.nonce = w.key + "-" + std::to_string(seq);
    auto submitted = Timed(w, [&] {
        return w.client->Post(
            "/api/v1/recharge/submit",
            nlohmann::json{{"order_no", orderNo},
                           {"product_id", "coins_pack_1"},
                           {"purchase_token", Bus::PurchaseToken::Issue(payload, kStoreKey)},
                           {"order_id", payload.order_id}});
    });
    // A non-zero code was already counted by Timed; this adds the submits that were accepted but
    // ended in another status.
    if (submitted.Code() == 0 && submitted.Data().value("status", "") != "paid") ++w.errors;
}

void ServerLoad(benchmark::State& state, bool purchases) {
    Fleet fleet;
    if (std::string why = fleet.Start(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    // Declared after the fleet, so the clients are destroyed before the servers they talk to.
    std::vector<Worker> workers(kConnections);
    for (int i = 0; i < kConnections; ++i) {
        Worker& w = workers[i];
        // Round robin: with 3 servers, workers 0, 3 and 6 use server 0 and worker 4 uses server 1.
        w.server = i % g_options.servers;
        w.client = fleet.Client(w.server);
        Bus::DevIdentityClaims claims;
        claims.aud = "load-client";
        claims.sub = "load-player-" + std::to_string(i);
        claims.exp = Now() + 3600;
        // Sent without Timed, before the measured loop, so sign-ins enter neither the latencies
        // nor the request count.
        auto auth = w.client->Post(
            "/api/v1/auth/google",
            nlohmann::json{{"id_token", Bus::DevIdentityToken::Mint(claims, kIdentityKey)}});
        w.client->bearer = auth.Data().value("token", "");
        w.key = "com.tangle.game.player_data." + std::to_string(i);
        // Room set aside up front keeps vector growth out of the measured run.
        w.latenciesMs.reserve(200000);
    }

    for (auto _ : state) {
        auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration<double>(g_options.durationSeconds);
        std::vector<std::thread> threads;
        for (Worker& w : workers) {
            threads.emplace_back([&w, deadline, purchases] {
                // The deadline is checked between rounds only, so a round begun just before it
                // still finishes both of its requests.
                for (int64_t seq = 0; std::chrono::steady_clock::now() < deadline; ++seq) {
                    purchases ? Purchase(w, seq) : SaveAndLoad(w, seq);
                }
            });
        }
        // All workers must have ended before their counters are read below.
        for (auto& t : threads)
            t.join();
    }

    std::vector<double> all;
    int64_t errors = 0, lost = 0;
    for (Worker& w : workers) {
        if (!purchases) {
            // The last value written must read back from a fresh connection to another server.
            auto check = fleet.Client((w.server + 1) % g_options.servers);
            check->bearer = w.client->bearer;
            auto final = check->Get("/api/v1/gamedata/load?key=" + servertest::Escape(w.key));
            if (final.Data().value("value", "") != w.lastValue) ++lost;
        }
        errors += w.errors;
        lost += w.lostWrites;
        all.insert(all.end(), w.latenciesMs.begin(), w.latenciesMs.end());
    }
    std::sort(all.begin(), all.end());
    auto percentile = [&](double p) {
        // The product is cut to an index: 200 samples at 0.50 give index 100. The min keeps it
        // inside the vector, and no samples give 0.
        return all.empty() ? 0.0
                           : all[std::min(all.size() - 1, static_cast<size_t>(p * all.size()))];
    };
    state.counters["requests"] = static_cast<double>(all.size());
    // Divides by the configured duration, not the time measured.
    state.counters["req_per_s"] = static_cast<double>(all.size()) / g_options.durationSeconds;
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["errors"] = static_cast<double>(errors);
    state.counters["lost_writes"] = static_cast<double>(lost);
    if (errors > 0 || lost > 0) state.SkipWithError("errors or lost writes under load");
}

// One iteration is one full timed run. More would keep adding to the same latencies while the rate
// divides by a single duration.
BENCHMARK_CAPTURE(ServerLoad, save_and_load, false)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(ServerLoad, purchase, true)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// On a match, value points into arg just past the prefix: "--servers=4" yields "4". Otherwise it
// is left untouched.
bool Flag(const char* arg, const char* name, const char** value) {
    size_t length = std::strlen(name);
    if (std::strncmp(arg, name, length) != 0) return false;
    *value = arg + length;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Our own flags first; the rest goes to Google Benchmark.
    std::vector<char*> rest;
    // Starts at 0 so that the program name stays first in what Google Benchmark receives.
    for (int i = 0; i < argc; ++i) {
        const char* value = nullptr;
        if (Flag(argv[i], "--duration=", &value)) {
            // Text that is not a number reads as 0 and is raised to the lower bound, here 0.1
            // seconds.
            g_options.durationSeconds = std::clamp(std::atof(value), 0.1, 120.0);
        } else if (Flag(argv[i], "--server-threads=", &value)) {
            // An explicit 0 becomes 1; the server's default is kept only by leaving the flag out.
            g_options.serverThreads = std::clamp(std::atoi(value), 1, 32);
        } else if (Flag(argv[i], "--servers=", &value)) {
            g_options.servers = std::clamp(std::atoi(value), 1, 16);
        } else if (Flag(argv[i], "--db-connections=", &value)) {
            g_options.dbConnections = std::clamp(std::atoi(value), 1, 64);
        } else if (Flag(argv[i], "--backend=", &value)) {
            if (std::strcmp(value, "postgresql") != 0 && std::strcmp(value, "sqlite") != 0) {
                std::fprintf(stderr, "--backend is sqlite or postgresql, not %s\n", value);
                return 2;
            }
            g_options.postgres = std::strcmp(value, "postgresql") == 0;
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
