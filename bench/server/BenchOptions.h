// The command-line options of bench_server, read by its main before Google Benchmark's own.
#pragma once

#include <string>

namespace servertest {

struct BenchOptions {
    double durationSeconds = 2.0; // of each load run; the figures in the notes use 10 or 20
    int serverThreads = 0;        // 0: the server's default
    int servers = 1;              // more than one needs postgres
    int dbConnections = 0;        // per server; 0: the server's default
    bool postgres = false;
    int connections = 100;
    int rounds = 2;            // comparison runs of each side, alternating
    std::string serverProgram; // empty: this build's tangle-server
    std::string beforeProgram; // comparisons: an earlier build run beside ours; empty: none
};

BenchOptions& Options();

} // namespace servertest
