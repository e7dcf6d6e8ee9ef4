// Makes the shipped levels: a board laid out by the difficulty curve, an easy order of taps
// found on the board alone, knot holders dealt to the columns in that order with a little
// disorder, kept only if the solver wins it. Of several such layouts, made harder or easier
// by what the last one measured, the level is the one whose person-model win rate lies
// nearest the curve's target. Each level depends only on the seed and its index.
#pragma once

#include "levels/generator/DifficultyCurve.h"
#include "levels/model/LevelFile.h"
#include "levels/solver/PlayerModel.h"
#include "levels/solver/Solver.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tangle::levels {

struct GeneratedLevel {
    LevelData level;
    LevelRecipe recipe;
    unsigned mechanics = 0; // the mechanics the level really uses
    bool greedyWins = false;
    long solverStates = 0;
    std::vector<Position> solution;
    int attempts = 0;   // layouts tried
    int candidates = 0; // winnable layouts measured
    double target = 0;  // the curve's win rate for the index
    double winRate = 0; // the person model's, as measured to choose the level
};

struct GeneratorOptions {
    SolveLimits solve{2.0, 60'000};
    int maxAttempts = 60;  // layouts tried per level
    int candidates = 16;   // winnable layouts measured per level, at most (three times for spikes)
    int runs = 64;         // person-model games per measured layout
    int shortlist = 3;     // nearest layouts measured again to choose among them
    int confirmRuns = 128; // games of that second measure
    PlayerTraits traits;
};

bool GenerateLevel(int index, uint64_t seed, const GeneratorOptions& options, GeneratedLevel& out,
                   std::string* error);

// Levels first .. first + count - 1 into dir as level_NNN.json, on up to `threads` threads.
// Reports each finished level through onLevel (called from one thread at a time).
bool GenerateSet(int first, int count, uint64_t seed, const std::string& dir, int threads,
                 const GeneratorOptions& options,
                 const std::function<void(const GeneratedLevel&)>& onLevel, std::string* error);

} // namespace tangle::levels
