#include "GameReplay.h"

#include "Solver.h"

#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace tangle::levels::testing {

GameRun RunGame(const std::string& simBinary, const std::string& levelFile, int levelIndex,
                const std::vector<Position>& taps) {
    GameRun run;
    std::string cmd = simBinary + " --level '" + levelFile + "' --level-index " +
                      std::to_string(levelIndex) + " --taps '" + FormatTaps(taps) + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        run.error = "cannot start " + simBinary;
        return run;
    }
    std::string out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    int status = pclose(p);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run.error = "tangle-sim failed: " + out;
        return run;
    }
    // The answer is the last line; anything before it is the game's own chatter.
    std::string line = out.substr(0, out.find_last_not_of("\n") + 1);
    line =
        line.substr(line.find_last_of('\n') == std::string::npos ? 0 : line.find_last_of('\n') + 1);
    try {
        nlohmann::json j = nlohmann::json::parse(line);
        run.outcome = j.at("outcome").get<std::string>();
        run.tapsApplied = j.at("taps_applied").get<int>();
        run.tapsRefused = j.at("taps_refused").get<int>();
        run.rollsLeft = j.at("rolls_left").get<int>();
        run.ok = true;
    } catch (const std::exception& e) {
        run.error = std::string("unreadable answer from tangle-sim (") + e.what() + "): " + out;
    }
    return run;
}

} // namespace tangle::levels::testing
