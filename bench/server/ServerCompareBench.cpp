// tangle-server beside the layers it stands on, in one run, with the same load client, thread
// count and connections on both sides, the two sides taking turns (--rounds each):
//   sqlite_*     signed save + load (or /health) on SQLite against the fixed-answer Beast
//                server (FixedAnswerServer.cpp) on as many threads;
//   postgresql_* save + load through 1 or 3 servers on PostgreSQL against pgbench running the
//                store's own save and load statements with as many clients on the same
//                database (players of its own, so the two never touch each other's rows).
// Counters: ratio (ours / the other side, the median of the rounds), both sides' req_per_s and
// p99_ms, the server's CPU time per request, the cores it kept busy (server_cores) and its
// resident memory at the end (rss_mb), the load average of the machine while it ran, and
// errors and lost writes of our side. With --before-program an earlier build takes its turn
// too, reported as before_*.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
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
    double perSecond = 0, p99Ms = 0, cpuMicrosPerRequest = 0, cores = 0, rssMb = 0;
};

// The sides of a comparison: ours, the yardstick, and with --before-program the same server
// built from an earlier tree, so that a change is measured against its past in the same run.
enum SideIndex { kOurs, kTheirs, kBefore };

struct Rounds {
    std::vector<std::vector<Side>> sides; // by SideIndex, one entry a round
    std::vector<double> ratios, beforeRatios;
    LoadResult worst; // ours and before, summed errors and lost writes over the rounds
    double loadAverage = 0;
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t half = v.size() / 2;
    return v.size() % 2 ? v[half] : (v[half - 1] + v[half]) / 2;
}

Side FromLoad(const LoadResult& r, double seconds) {
    return {r.perSecond, r.p99Ms, r.CpuMicrosPerRequest(), r.serverCpuSeconds / seconds,
            r.serverRssMb};
}

// Runs every side in turn, each round starting one side further on, so that a change of the
// machine's load falls on all of them alike.
Rounds Alternate(const std::vector<std::function<LoadResult()>>& sides) {
    Rounds rounds;
    rounds.sides.resize(sides.size());
    int count = Options().rounds;
    for (int i = 0; i < count; ++i) {
        rounds.loadAverage += LoadAverage() / count;
        std::vector<LoadResult> results(sides.size());
        for (size_t k = 0; k < sides.size(); ++k) {
            size_t side = (static_cast<size_t>(i) + k) % sides.size();
            results[side] = sides[side]();
        }
        for (size_t side = 0; side < sides.size(); ++side) {
            rounds.sides[side].push_back(FromLoad(results[side], Options().durationSeconds));
            if (side != kTheirs) {
                rounds.worst.errors += results[side].errors;
                rounds.worst.lostWrites += results[side].lostWrites;
            }
        }
        double theirs = results[kTheirs].perSecond;
        rounds.ratios.push_back(theirs > 0 ? results[kOurs].perSecond / theirs : 0);
        if (sides.size() > kBefore)
            rounds.beforeRatios.push_back(theirs > 0 ? results[kBefore].perSecond / theirs : 0);
    }
    return rounds;
}

void Report(benchmark::State& state, const Rounds& r, const char* what, const char* other) {
    auto median = [&](SideIndex side, double Side::*field) {
        std::vector<double> v;
        for (const Side& s : r.sides[side])
            v.push_back(s.*field);
        return Median(v);
    };
    auto counters = [&](SideIndex side, const std::string& prefix) {
        state.counters[prefix + "req_per_s"] = median(side, &Side::perSecond);
        state.counters[prefix + "p99_ms"] = median(side, &Side::p99Ms);
        state.counters[prefix + "cpu_us_per_req"] = median(side, &Side::cpuMicrosPerRequest);
        if (side == kTheirs) return;
        state.counters[prefix + "server_cores"] = median(side, &Side::cores);
        state.counters[prefix + "rss_mb"] = median(side, &Side::rssMb);
    };
    state.counters["ratio"] = Median(r.ratios);
    counters(kOurs, "");
    counters(kTheirs, "baseline_");
    bool before = r.sides.size() > kBefore;
    if (before) {
        state.counters["before_ratio"] = Median(r.beforeRatios);
        counters(kBefore, "before_");
    }
    state.counters["load_average"] = r.loadAverage;
    state.counters["errors"] = static_cast<double>(r.worst.errors);
    state.counters["lost_writes"] = static_cast<double>(r.worst.lostWrites);
    auto value = [&](const char* name) { return state.counters[name].value; };
    std::fprintf(stderr,
                 "%s: ours %.0f req/s p99 %.2f ms %.1f us/req %.0f MB, %s %.0f req/s p99 %.2f ms "
                 "%.1f us/req, ratio %.2f (rounds:",
                 what, value("req_per_s"), value("p99_ms"), value("cpu_us_per_req"),
                 value("rss_mb"), other, value("baseline_req_per_s"), value("baseline_p99_ms"),
                 value("baseline_cpu_us_per_req"), value("ratio"));
    for (double ratio : r.ratios)
        std::fprintf(stderr, " %.2f", ratio);
    std::fprintf(stderr, ")");
    if (before) {
        std::fprintf(stderr,
                     "; before %.0f req/s p99 %.2f ms %.1f us/req %.0f MB, ratio %.2f (rounds:",
                     value("before_req_per_s"), value("before_p99_ms"),
                     value("before_cpu_us_per_req"), value("before_rss_mb"), value("before_ratio"));
        for (double ratio : r.beforeRatios)
            std::fprintf(stderr, " %.2f", ratio);
        std::fprintf(stderr, ")");
    }
    std::fprintf(stderr, ", load average %.1f\n", r.loadAverage);
    if (r.worst.errors > 0 || r.worst.lostWrites > 0)
        state.SkipWithError("errors or lost writes under load");
}

int Threads() {
    return Options().serverThreads > 0 ? Options().serverThreads : tangle::server::DefaultThreads();
}

// The server built from an earlier tree, on a database of its own, with its own defaults but
// for what the command line sets; nullptr without --before-program.
std::unique_ptr<ServerFleet> StartBefore(bool postgres, int servers, std::string* why) {
    const BenchOptions& o = Options();
    if (o.beforeProgram.empty()) return nullptr;
    auto fleet = std::make_unique<ServerFleet>();
    std::string problem =
        fleet->Start({postgres, servers, o.serverThreads, o.dbConnections, o.beforeProgram});
    if (!problem.empty()) *why = "the --before-program server: " + problem;
    return fleet;
}

// Ours and, when there is one, the earlier build: the load on the fleet's own players.
std::vector<std::function<LoadResult()>> OurSides(const ServerFleet& ours,
                                                  const ServerFleet* before, Workload workload,
                                                  int connections,
                                                  std::function<LoadResult()> theirs) {
    double seconds = Options().durationSeconds;
    std::vector<std::function<LoadResult()>> sides{
        [&ours, workload, connections, seconds] {
            return RunLoad(ours.Targets(), ours.Load(workload, connections, seconds));
        },
        std::move(theirs)};
    if (before) {
        sides.push_back([before, workload, connections, seconds] {
            return RunLoad(before->Targets(), before->Load(workload, connections, seconds));
        });
    }
    return sides;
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
    auto before = why.empty() ? StartBefore(false, 1, &why) : nullptr;
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    LoadSpec blind = fleet.Load(workload, connections, o.durationSeconds);
    blind.checkAnswers = false;
    Rounds rounds;
    for (auto _ : state) {
        rounds = Alternate(OurSides(fleet, before.get(), workload, connections, [&] {
            return RunLoad({{fixed.Port(), fixed.Pid()}}, blind);
        }));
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
    auto before = why.empty() ? StartBefore(true, servers, &why) : nullptr;
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    std::string failure;
    Rounds rounds;
    for (auto _ : state) {
        rounds = Alternate(OurSides(fleet, before.get(), Workload::SaveAndLoad, o.connections, [&] {
            auto r = RunPgbench(*fleet.Cluster(), fleet.DatabaseName(), fleet.Folder(),
                                o.connections, 8, o.durationSeconds);
            if (!r.error.empty()) failure = r.error;
            LoadResult statements;
            statements.perSecond = r.statementsPerSecond;
            return statements;
        }));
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
