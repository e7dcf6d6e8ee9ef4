// tangle-server beside the layers it stands on, in one run, with the same load client, thread
// count and connections on both sides, the two sides taking turns (--rounds each):
//   sqlite_*     signed save + load (or /health) on SQLite against the fixed-answer Beast
//                server (FixedAnswerServer.cpp) on as many threads;
//   postgresql_* save + load through 1 or 3 servers on PostgreSQL against pgbench running the
//                store's own save and load statements with as many clients on the same
//                database (players of its own, so the two never touch each other's rows).
// Counters: ratio (ours / the other side, the median of the rounds), both sides' req_per_s and
// p99_ms, the server's CPU time per request and the cores it kept busy (server_cores), the
// load average of the machine while it ran, and errors and lost writes of our side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchOptions.h"
#include "Pgbench.h"
#include "ServerFleet.h"
#include "server/Settings.h"

namespace servertest {
void ReportLoad(benchmark::State& state, const LoadResult& r);
}

namespace {

using namespace servertest;

struct Side {
    double perSecond = 0, p99Ms = 0, cpuMicrosPerRequest = 0, cores = 0;
};

struct Rounds {
    std::vector<double> ratios;
    std::vector<Side> ours, theirs;
    LoadResult worst; // ours, summed errors and lost writes over the rounds
    double loadAverage = 0;
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t half = v.size() / 2;
    return v.size() % 2 ? v[half] : (v[half - 1] + v[half]) / 2;
}

Side FromLoad(const LoadResult& r, double seconds) {
    return {r.perSecond, r.p99Ms, r.CpuMicrosPerRequest(), r.serverCpuSeconds / seconds};
}

// Runs both sides in turn, each round starting with the side the last one ended with, so that
// a change of the machine's load falls on both.
Rounds Alternate(const std::function<LoadResult()>& ours, const std::function<Side()>& theirs) {
    Rounds rounds;
    int count = Options().rounds;
    for (int i = 0; i < count; ++i) {
        rounds.loadAverage += LoadAverage() / count;
        LoadResult mine;
        Side other;
        if (i % 2 == 0) {
            other = theirs();
            mine = ours();
        } else {
            mine = ours();
            other = theirs();
        }
        rounds.ours.push_back(FromLoad(mine, Options().durationSeconds));
        rounds.theirs.push_back(other);
        rounds.ratios.push_back(other.perSecond > 0 ? mine.perSecond / other.perSecond : 0);
        rounds.worst.errors += mine.errors;
        rounds.worst.lostWrites += mine.lostWrites;
    }
    return rounds;
}

void Report(benchmark::State& state, const Rounds& r, const char* what, const char* other) {
    auto median = [](const std::vector<Side>& sides, double Side::*field) {
        std::vector<double> v;
        for (const Side& s : sides)
            v.push_back(s.*field);
        return Median(v);
    };
    state.counters["ratio"] = Median(r.ratios);
    state.counters["req_per_s"] = median(r.ours, &Side::perSecond);
    state.counters["p99_ms"] = median(r.ours, &Side::p99Ms);
    state.counters["cpu_us_per_req"] = median(r.ours, &Side::cpuMicrosPerRequest);
    state.counters["server_cores"] = median(r.ours, &Side::cores);
    state.counters["baseline_req_per_s"] = median(r.theirs, &Side::perSecond);
    state.counters["baseline_p99_ms"] = median(r.theirs, &Side::p99Ms);
    state.counters["baseline_cpu_us_per_req"] = median(r.theirs, &Side::cpuMicrosPerRequest);
    state.counters["load_average"] = r.loadAverage;
    state.counters["errors"] = static_cast<double>(r.worst.errors);
    state.counters["lost_writes"] = static_cast<double>(r.worst.lostWrites);
    std::fprintf(stderr,
                 "%s: ours %.0f req/s p99 %.2f ms, %s %.0f req/s p99 %.2f ms, ratio %.2f"
                 " (rounds:",
                 what, state.counters["req_per_s"].value, state.counters["p99_ms"].value, other,
                 state.counters["baseline_req_per_s"].value,
                 state.counters["baseline_p99_ms"].value, state.counters["ratio"].value);
    for (double ratio : r.ratios)
        std::fprintf(stderr, " %.2f", ratio);
    std::fprintf(stderr, "), load average %.1f\n", r.loadAverage);
    if (r.worst.errors > 0 || r.worst.lostWrites > 0)
        state.SkipWithError("errors or lost writes under load");
}

int Threads() {
    return Options().serverThreads > 0 ? Options().serverThreads : tangle::server::DefaultThreads();
}

// connections 0: --connections.
void SqliteAgainstBeast(benchmark::State& state, Workload workload, int connections) {
    const BenchOptions& o = Options();
    if (connections == 0) connections = o.connections;
    ServerFleet fleet;
    std::string why = fleet.Start({false, 1, Threads(), o.dbConnections, o.serverProgram});
    ServerProcess fixed({std::to_string(Threads())}, fleet.Folder() / "fixed.log",
                        TANGLE_FIXED_ANSWER_SERVER);
    if (why.empty() && fixed.Port() == 0) why = "the fixed-answer server did not start";
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    LoadSpec load = fleet.Load(workload, connections, o.durationSeconds);
    Rounds rounds;
    for (auto _ : state) {
        rounds = Alternate(
            [&] { return RunLoad(fleet.Targets(), load); },
            [&] {
                LoadSpec blind = load;
                blind.checkAnswers = false;
                return FromLoad(RunLoad({{fixed.Port(), fixed.Pid()}}, blind), o.durationSeconds);
            });
    }
    std::string what = std::string(workload == Workload::Health ? "/health" : "save + load") +
                       ", sqlite, " + std::to_string(connections) + " connections, " +
                       std::to_string(Threads()) + " threads";
    Report(state, rounds, what.c_str(), "fixed-answer Beast");
}

void PostgresAgainstPgbench(benchmark::State& state, int servers) {
    const BenchOptions& o = Options();
    ServerFleet fleet;
    std::string why =
        fleet.Start({true, servers, o.serverThreads, o.dbConnections, o.serverProgram});
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    LoadSpec load = fleet.Load(Workload::SaveAndLoad, o.connections, o.durationSeconds);
    std::string failure;
    Rounds rounds;
    for (auto _ : state) {
        rounds = Alternate([&] { return RunLoad(fleet.Targets(), load); },
                           [&] {
                               auto r =
                                   RunPgbench(*fleet.Cluster(), fleet.DatabaseName(),
                                              fleet.Folder(), o.connections, 8, o.durationSeconds);
                               if (!r.error.empty()) failure = r.error;
                               return Side{r.statementsPerSecond, 0, 0, 0};
                           });
    }
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    std::string what = "postgresql, " + std::to_string(servers) + " server(s), " +
                       std::to_string(o.connections) + " connections";
    Report(state, rounds, what.c_str(), "pgbench");
}

BENCHMARK_CAPTURE(SqliteAgainstBeast, sqlite_save_and_load, Workload::SaveAndLoad, 0)
    ->Name("ServerCompare/sqlite_save_and_load")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(SqliteAgainstBeast, sqlite_health, Workload::Health, 0)
    ->Name("ServerCompare/sqlite_health")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(SqliteAgainstBeast, sqlite_save_and_load_10, Workload::SaveAndLoad, 10)
    ->Name("ServerCompare/sqlite_save_and_load_10")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(SqliteAgainstBeast, sqlite_save_and_load_1000, Workload::SaveAndLoad, 1000)
    ->Name("ServerCompare/sqlite_save_and_load_1000")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(PostgresAgainstPgbench, postgresql_1, 1)
    ->Name("ServerCompare/postgresql_save_and_load")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(PostgresAgainstPgbench, postgresql_3, 3)
    ->Name("ServerCompare/postgresql_save_and_load_3_servers")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace
