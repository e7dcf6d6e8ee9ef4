// The load client of the server benchmarks: N blocking keep-alive connections on 127.0.0.1,
// each its own thread and its own signed-in player, asking as fast as answers come for a
// fixed time. The same client drives tangle-server and the fixed-answer Beast server, so
// that the ratio of the two compares the servers and not the clients.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace servertest {

enum class Workload {
    SaveAndLoad, // alternate gamedata/save and gamedata/load of the player's own key
    Purchase,    // recharge/create then recharge/submit of a fresh genuine purchase token
    Health,      // GET /health, unsigned
};

struct LoadSpec {
    Workload workload = Workload::SaveAndLoad;
    int connections = 100;
    double seconds = 2.0;
    // Whether answers are real: loads must return the value just saved (and a final read-back
    // through the next server the last value written); purchases must end "paid".
    bool checkAnswers = true;
    // Level events sent beside the workload, per second in all, in batches of eventBatch from
    // eventConnections players of their own; 0: none. Their answers are not in the latencies.
    int eventsPerSecond = 0;
    int eventBatch = 25;
    int eventConnections = 4;
    std::string appId, appSecret, identityKey, identityAudience, storeKey;
};

// One server the connections are spread over: its port and its process (for its CPU time).
struct LoadTarget {
    uint16_t port = 0;
    int pid = 0;
};

struct LoadResult {
    int64_t requests = 0;
    double perSecond = 0;
    double p50Ms = 0, p99Ms = 0;
    int64_t errors = 0, lostWrites = 0;
    int64_t eventsStored = 0, eventErrors = 0;
    double eventsPerSecond = 0;  // stored by the server, over the whole run
    double serverCpuSeconds = 0; // user + system time of the targets during the load
    double serverRssMb = 0;      // the targets' resident memory at the end of the load
    double CpuMicrosPerRequest() const {
        return requests > 0 ? serverCpuSeconds * 1e6 / static_cast<double>(requests) : 0;
    }
};

LoadResult RunLoad(const std::vector<LoadTarget>& targets, const LoadSpec& spec);

// User + system CPU seconds a process has used so far (0 when it cannot be read).
double ProcessCpuSeconds(int pid);
// A process's resident memory now, in MiB (0 when it cannot be read).
double ProcessRssMb(int pid);
// The one-minute load average of the machine.
double LoadAverage();

} // namespace servertest
