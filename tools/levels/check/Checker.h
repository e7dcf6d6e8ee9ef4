// Checks a level set the way it ships: every file parses, stays in bounds, balances its
// colours and is won by the solver; the greedy player shows how much planning it needs.
// The summary table counts mechanics and board sizes and gives solve times and the share
// of levels the greedy player loses.
#pragma once

#include "levels/generator/DifficultyCurve.h"
#include "levels/solver/Solver.h"

#include <ostream>
#include <string>
#include <vector>

namespace tangle::levels {

struct LevelReport {
    std::string file;
    int index = 0;
    std::vector<std::string> faults; // empty when the level is sound
    bool unreadable = false;         // the file could not be read or parsed
    Verdict verdict = Verdict::Unknown;
    std::string reason;
    long states = 0;
    double seconds = 0;
    bool greedyWins = false;
    unsigned mechanics = 0;
    bool hiddenHolders = false; // some knot holders start under a hide panel
    GridSize size;
    int rolls = 0;
    bool Broken() const { return !faults.empty() || verdict != Verdict::Winnable; }
};

struct CheckOptions {
    SolveLimits limits{10.0, 2'000'000};
    int threads = 1;
};

// Reports in file order. progress, when given, receives a bar redrawn in place.
std::vector<LevelReport> CheckLevels(const std::vector<std::string>& files,
                                     const CheckOptions& options, std::ostream* progress);

void PrintSummary(const std::vector<LevelReport>& reports, std::ostream& out);

} // namespace tangle::levels
