// Fits the person model's mistake rate to real players: the rate whose win rates lie nearest
// the win rates players reached on the same levels, each level weighted by its attempts.
// Model win rates come from seeded games (the same games for every rate tried), so the same
// export, levels and seed always give the same fit.
#pragma once

#include "levels/check/PlayExport.h"
#include "levels/model/LevelFile.h"
#include "levels/solver/PlayerModel.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tangle::levels {

struct CalibrationOptions {
    PlayerTraits traits; // the model as it stands; its mistake rate is the one before the fit
    int runs = 32;       // person-model games per level and mistake rate tried
    uint64_t seed = 1;
    int threads = 1;
    // Levels with fewer attempts are left out: their real win rate is too uncertain to pull.
    long long minAttempts = 50;
    double precision = 0.002; // the fitted rate is found to within this
};

struct CalibratedLevel {
    int index = 0;
    long long attempts = 0;
    double real = 0;   // real players' win rate
    double before = 0; // the model's, at the rate before the fit
    double after = 0;  // at the fitted rate
};

struct Calibration {
    double rateBefore = 0, rateAfter = 0;
    // Root of the attempts-weighted mean squared difference between model and real win rates.
    double errorBefore = 0, errorAfter = 0;
    // The error luck alone would leave at the fitted rate: the spread of a win rate over the
    // model's games and over the real attempts. An error after the fit near it is all the
    // model can do; one well above it says where the model plays unlike people.
    double errorFromLuck = 0;
    std::vector<CalibratedLevel> levels; // the levels the fit used, by index
    std::vector<int> fewAttempts;        // left out: fewer than minAttempts attempts
    std::vector<int> notInSet;           // left out: the export names a level the set lacks
    long long attempts = 0;              // over the levels used
    int ratesTried = 0;
};

// How many mistake rates a fit tries: the rate before, then the search's.
int RatesToTry(const CalibrationOptions& options);

// levels[i] is played as level index indexes[i]. onRateTried is called after each rate's games.
Calibration CalibrateMistakeRate(const std::vector<LevelData>& levels,
                                 const std::vector<int>& indexes,
                                 const std::vector<PlayedLevel>& played,
                                 const CalibrationOptions& options,
                                 const std::function<void()>& onRateTried = {});

} // namespace tangle::levels
