// Runs one of the game's headless drivers (tangle-sim, or tangle-game shot, which answer with
// the same JSON line) on a level file with a tap sequence and reads the answer, so the level
// tools' model can be held against the game itself.
#pragma once

#include "levels/model/LevelFile.h"

#include <string>
#include <vector>

namespace tangle::levels::testing {

struct GameRun {
    bool ok = false;     // the driver ran and answered
    std::string error;   // what went wrong otherwise
    std::string outcome; // "won", "lost" or "playing"
    int tapsApplied = 0;
    int tapsRefused = 0;
    int rollsLeft = 0;
};

// `driver` is the command before the level options: "tangle-sim", or "tangle-game shot --out
// FILE.png --seconds S".
GameRun RunGame(const std::string& driver, const std::string& levelFile, int levelIndex,
                const std::vector<Position>& taps);

} // namespace tangle::levels::testing
