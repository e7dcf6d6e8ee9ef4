// Decides whether a level can be won by a patient player without tools: a depth-first
// search over quiet board states, taps ordered by how well they fit the front holders,
// with a memory of visited states and a time limit.
#pragma once

#include "levels/model/BoardModel.h"
#include "levels/model/LevelFile.h"

#include <string>
#include <vector>

namespace tangle::levels {

enum class Verdict { Winnable, NotWinnable, Unknown };
const char* VerdictName(Verdict v);

struct SolveResult {
    Verdict verdict = Verdict::Unknown;
    std::vector<Position> taps; // the winning sequence, by roll cell
    std::string reason;         // why not winnable, or why unknown
    long states = 0;            // quiet states visited
    double seconds = 0;
};

struct SolveLimits {
    double seconds = 10;
    long states = 2'000'000;
};

SolveResult Solve(const LevelData& level, const ModelOptions& options, const SolveLimits& limits);

// Replays a tap sequence on a fresh board; every tap must be accepted.
Outcome Replay(const LevelData& level, const ModelOptions& options,
               const std::vector<Position>& taps, int* refusedAt = nullptr);

// "x,y x,y ..." as the game's headless driver takes it.
std::string FormatTaps(const std::vector<Position>& taps);

} // namespace tangle::levels
