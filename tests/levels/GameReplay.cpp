/*
 * Builds one shell command from the driver, level file, index and formatted taps, runs it with
 * RunCommand and parses the JSON line out of the combined output. A nonzero exit status ends the
 * run before any parsing. The ok flag is set only after all four fields have been read, so callers
 * check it before using the others.
 */
#include "GameReplay.h"

#include "Command.h"
#include "levels/solver/Solver.h"

#include <nlohmann/json.hpp>

#include <sstream>

namespace tangle::levels::testing {

GameRun RunGame(const std::string& driver, const std::string& levelFile, int levelIndex,
                const std::vector<Position>& taps) {
    GameRun run;
    CommandResult r = RunCommand(driver + " --level '" + levelFile + "' --level-index " +
                                 std::to_string(levelIndex) + " --taps '" + FormatTaps(taps) + "'");
    const std::string& out = r.output;
    if (r.status != 0) {
        run.error = "the driver failed: " + out;
        return run;
    }
    // The answer is the last line that is a JSON object; anything else is the game's chatter.
    std::string line;
    std::istringstream lines(out);
    // If no line starts with a brace, the string stays empty and the parse below throws, which
    // ends in the unreadable answer error.
    for (std::string l; std::getline(lines, l);)
        if (!l.empty() && l.front() == '{') line = l;
    try {
        nlohmann::json j = nlohmann::json::parse(line);
        run.outcome = j.at("outcome").get<std::string>();
        run.tapsApplied = j.at("taps_applied").get<int>();
        run.tapsRefused = j.at("taps_refused").get<int>();
        run.rollsLeft = j.at("rolls_left").get<int>();
        run.ok = true;
    } catch (const std::exception& e) {
        run.error = std::string("unreadable answer from the driver (") + e.what() + "): " + out;
    }
    return run;
}

} // namespace tangle::levels::testing
