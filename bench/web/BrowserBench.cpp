// The browser game as a phone meets it (tools/web/browser-bench.mjs in headless Chromium,
// served by this build's tangle-server --web): the download, the time from navigation to the
// first touchable frame, and the frame times while the busiest shipped level plays. One run;
// the script's figures become counters. Skipped, with the reason, without a web build.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

struct Run {
    int exitCode = -1;
    std::string output;
    std::map<std::string, double> figures;
};

Run RunScript() {
    std::string command = std::string("node '") + TANGLE_SOURCE_DIR +
                          "/tools/web/browser-bench.mjs' --site '" + TANGLE_SOURCE_DIR +
                          "/build/web' --server '" + TANGLE_SERVER_PROGRAM + "' 2>&1";
    Run run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe))
        run.output += buffer;
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(run.output);
    std::string word, name;
    double value = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        if (fields >> word >> name >> value && word == "figure") run.figures[name] = value;
    }
    return run;
}

void BM_BrowserGame(benchmark::State& state) {
    Run run;
    for (auto _ : state)
        run = RunScript();
    if (run.exitCode != 0) {
        std::string why =
            (run.exitCode == 77 ? "cannot run here: " : "failed: ") + run.output.substr(0, 600);
        state.SkipWithError(why.c_str());
        return;
    }
    for (const auto& [name, value] : run.figures)
        state.counters[name] = value;
}
BENCHMARK(BM_BrowserGame)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
