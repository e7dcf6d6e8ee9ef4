// SimProcess: runs tangle-sim of this build as a child process, with extra environment
// variables, and reports how it ended (exit status, or the signal that killed it) and the
// JSON lines it printed.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace payments_harness {

struct SimResult {
    bool exited = false;
    int exitCode = -1;
    int signal = 0; // the signal that ended it; 0 when it exited
    std::vector<nlohmann::json> lines;
    std::string errors; // standard error
    // The last printed line that has this key; null when none has it.
    nlohmann::json LastWith(const std::string& key) const;
};

// This build's tangle-sim, or the program TANGLE_HARNESS_SIM names.
std::string SimProgram();

SimResult RunSim(const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& environment,
                 const std::filesystem::path& outputDir, const std::string& label);

} // namespace payments_harness
