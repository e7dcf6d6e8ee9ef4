// Load test of the game server: tangle-server programs on one database (SQLite, or PostgreSQL
// in a throw-away cluster of its own), 100 connections on 127.0.0.1 spread over them, each
// signed in as its own player, for a fixed time, then stop. Two workloads:
//   save      alternate gamedata/save and gamedata/load of the player's own key;
//   purchase  recharge/create then recharge/submit of a fresh genuine purchase token.
// Reports requests per second, p50 and p99 latency, errors, lost writes (a load that does not
// return the value just saved, or a final read-back through another server that differs from
// the last value written) and the servers' CPU time per request; the purchase workload counts
// a submit that is not "paid" as an error. save_and_load_with_events runs the save workload
// with 1,000 level events a second sent beside it and reports the events the server stored
// per second next to the save + load figures. ServerCompare (ServerCompareBench.cpp) sets the
// same load beside the layers the server stands on.
//
// Options: --backend=sqlite|postgresql (default sqlite), --servers=N (default 1; more than one
// needs postgresql), --duration=SECONDS (default 2), --connections=N (default 100),
// --server-threads=N and --db-connections=N (per server; default: the server's own),
// --rounds=N (comparison runs of each side, default 2), --server-program=PATH (another
// tangle-server, e.g. an older build), --before-program=PATH (the comparisons also run this
// tangle-server, taking turns with the others, and report it as before_*), --compare (only the
// comparisons).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "BenchOptions.h"
#include "ServerFleet.h"

namespace servertest {

BenchOptions& Options() {
    static BenchOptions options;
    return options;
}

void ReportLoad(benchmark::State& state, const LoadResult& r) {
    state.counters["requests"] = static_cast<double>(r.requests);
    state.counters["req_per_s"] = r.perSecond;
    state.counters["p50_ms"] = r.p50Ms;
    state.counters["p99_ms"] = r.p99Ms;
    state.counters["errors"] = static_cast<double>(r.errors);
    state.counters["lost_writes"] = static_cast<double>(r.lostWrites);
    state.counters["cpu_us_per_req"] = r.CpuMicrosPerRequest();
    if (r.eventsStored > 0 || r.eventErrors > 0) {
        state.counters["events_per_s"] = r.eventsPerSecond;
        state.counters["event_errors"] = static_cast<double>(r.eventErrors);
    }
    state.counters["rss_mb"] = r.serverRssMb;
}

} // namespace servertest

namespace {

using namespace servertest;

void ServerLoad(benchmark::State& state, Workload workload, int eventsPerSecond = 0) {
    const BenchOptions& o = Options();
    ServerFleet fleet;
    std::string why = fleet.Start({o.postgres, o.servers, o.serverThreads,
                                   o.dbConnections > 0 ? o.dbConnections : 8, o.serverProgram});
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    LoadResult result;
    LoadSpec spec = fleet.Load(workload, o.connections, o.durationSeconds);
    spec.eventsPerSecond = eventsPerSecond;
    for (auto _ : state)
        result = RunLoad(fleet.Targets(), spec);
    ReportLoad(state, result);
    if (result.errors > 0 || result.lostWrites > 0 || result.eventErrors > 0)
        state.SkipWithError("errors or lost writes under load");
}

BENCHMARK_CAPTURE(ServerLoad, save_and_load, Workload::SaveAndLoad)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(ServerLoad, save_and_load_with_events, Workload::SaveAndLoad, 1000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(ServerLoad, purchase, Workload::Purchase)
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
    BenchOptions& o = Options();
    std::vector<char*> rest;
    bool compare = false, filtered = false;
    for (int i = 0; i < argc; ++i) {
        const char* value = nullptr;
        if (Flag(argv[i], "--duration=", &value)) {
            o.durationSeconds = std::clamp(std::atof(value), 0.1, 120.0);
        } else if (Flag(argv[i], "--server-threads=", &value)) {
            o.serverThreads = std::clamp(std::atoi(value), 1, 64);
        } else if (Flag(argv[i], "--servers=", &value)) {
            o.servers = std::clamp(std::atoi(value), 1, 16);
        } else if (Flag(argv[i], "--db-connections=", &value)) {
            o.dbConnections = std::clamp(std::atoi(value), 1, 256);
        } else if (Flag(argv[i], "--connections=", &value)) {
            o.connections = std::clamp(std::atoi(value), 1, 5000);
        } else if (Flag(argv[i], "--rounds=", &value)) {
            o.rounds = std::clamp(std::atoi(value), 1, 50);
        } else if (Flag(argv[i], "--server-program=", &value)) {
            o.serverProgram = value;
        } else if (Flag(argv[i], "--before-program=", &value)) {
            o.beforeProgram = value;
        } else if (std::strcmp(argv[i], "--compare") == 0) {
            compare = true;
        } else if (Flag(argv[i], "--backend=", &value)) {
            if (std::strcmp(value, "postgresql") != 0 && std::strcmp(value, "sqlite") != 0) {
                std::fprintf(stderr, "--backend is sqlite or postgresql, not %s\n", value);
                return 2;
            }
            o.postgres = std::strcmp(value, "postgresql") == 0;
        } else {
            filtered = filtered || std::strncmp(argv[i], "--benchmark_filter=", 19) == 0;
            rest.push_back(argv[i]);
        }
    }
    static char compareFilter[] = "--benchmark_filter=ServerCompare";
    if (compare && !filtered) rest.push_back(compareFilter);
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
