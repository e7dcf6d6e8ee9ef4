// Fitting the person model to real players: the server's per-level export (tangle-server
// levels export, CSV or JSON) gives each level's attempts and real win rate; the person
// model's mistake rate is searched for the value whose win rates come closest to them,
// weighted by how many attempts each level had.
#pragma once

#include "levels/model/LevelFile.h"
#include "levels/solver/Difficulty.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace tangle::levels {

struct RealLevel {
    int level = 0;    // index in the set
    int attempts = 0; // won or failed
    double winRate = 0;
};

// The levels of an export with at least one ended attempt. False and *error (naming the line
// or the entry) on a malformed file.
bool LoadLevelExport(const std::string& path, std::vector<RealLevel>& levels, std::string* error);
bool ParseLevelExport(const std::string& text, std::vector<RealLevel>& levels, std::string* error);

struct CalibrationFit {
    double mistakeRate = 0;
    double weightedRmse = 0;           // of model − real, weighted by attempts
    double meanError = 0;              // mean |model − real| over the levels
    std::vector<double> modelWinRates; // per level, as given
};

struct CalibrationResult {
    CalibrationFit before, after;
    int evaluations = 0;
};

// How the person model with this mistake rate fares on each level (the win rates, in order).
using WinRatesAt = std::function<std::vector<double>(double mistakeRate)>;

// Measures `before` at the starting mistake rate, then searches [0, 0.6]: a coarse grid, then
// a golden-section refinement around its best point.
CalibrationResult CalibrateMistakeRate(const std::vector<RealLevel>& real, double startingRate,
                                       const WinRatesAt& winRatesAt);

// The fit before and after, and the levels that stay furthest from real play.
void PrintCalibration(const CalibrationResult& result, const std::vector<RealLevel>& real,
                      std::ostream& out);

} // namespace tangle::levels
