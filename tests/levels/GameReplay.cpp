#include "GameReplay.h"

#include "Command.h"
#include "levels/solver/Solver.h"

#include <nlohmann/json.hpp>

namespace tangle::levels::testing {

GameRun RunGame(const std::string& simBinary, const std::string& levelFile, int levelIndex,
                const std::vector<Position>& taps) {
    GameRun run;
    CommandResult r = RunCommand(simBinary + " --level '" + levelFile + "' --level-index " +
                                 std::to_string(levelIndex) + " --taps '" + FormatTaps(taps) + "'");
    const std::string& out = r.output;
    if (r.status != 0) {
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
