/*
 * Finds the mistake rate at which simulated players win as often as real ones did.
 * CalibrateMistakeRate matches played levels to level data and sets aside those it cannot use;
 * RateFit then simulates the rest at a given rate and scores the gap, and Search narrows the rate
 * by golden section. The current rate is tried first and seeds the search, so the result never
 * scores worse than it on the same games. Finally the error that chance alone would leave is
 * worked out for comparison.
 */
#include "levels/check/Calibration.h"

#include "levels/model/Parallel.h"
#include "levels/model/Random.h"
#include "levels/solver/Difficulty.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tangle::levels {
namespace {

// Points into the caller's levels, which must outlive the fit.
struct FitLevel {
    const LevelData* level;
    int index;
    PlayedLevel played;
};

// The error is the root mean square gap between simulated and real win rates, weighted by
// attempts.
struct RateTrial {
    double rate = 0;
    double error = 0;
    std::vector<double> winRates; // per used level
};

// Keeps references to the levels, options and callback, so all three must outlive it.
class RateFit {
  public:
    RateFit(const std::vector<FitLevel>& used, const CalibrationOptions& options,
            const std::function<void()>& onRateTried)
        : used_(used), options_(options), onRateTried_(onRateTried) {
        for (const FitLevel& u : used)
            attempts_ += u.played.Attempts();
    }

    RateTrial Try(double rate) {
        RateTrial t;
        t.rate = rate;
        t.winRates.resize(used_.size());
        PlayerTraits traits = options_.traits;
        traits.mistakeRate = rate;
        // Each task writes only its own slot of a vector sized beforehand, so the results need no
        // lock.
        RunInParallel(static_cast<int>(used_.size()), options_.threads, [&](int i) {
            // One seed per level, the same for every rate, so rates are compared on the same
            // games and the error changes with the rate rather than with the luck of the draw.
            const uint64_t seed =
                Random(options_.seed, static_cast<uint64_t>(used_[i].index)).Next();
            t.winRates[i] =
                MeasureWinRate(*used_[i].level, used_[i].index, traits, options_.runs, seed);
        });
        // Weighting lets much-played levels count for more. A gap of 0.1 over 300 attempts and one
        // of 0.3 over 100 give 3 + 9 = 12, and the root of 12 / 400 is about 0.173.
        double squares = 0;
        for (size_t i = 0; i < used_.size(); ++i) {
            const double d = t.winRates[i] - used_[i].played.WinRate();
            squares += static_cast<double>(used_[i].played.Attempts()) * d * d;
        }
        t.error = attempts_ ? std::sqrt(squares / static_cast<double>(attempts_)) : 0;
        ++tried_;
        if (onRateTried_) onRateTried_();
        return t;
    }

    int tried() const { return tried_; }
    long long attempts() const { return attempts_; }

  private:
    const std::vector<FitLevel>& used_;
    const CalibrationOptions& options_;
    const std::function<void()>& onRateTried_;
    long long attempts_ = 0;
    int tried_ = 0;
};

// About 0.618, the ratio whose square equals one minus itself. This lets a narrowed bracket reuse
// a point: 0 … 1 is tried at 0.382 and 0.618, and after cutting to 0 … 0.618 the upper point is
// 0.382 again.
const double GoldenRatio = (std::sqrt(5.0) - 1) / 2;

// Each step narrows the bracket by GoldenRatio, from 0 … 1 down to the precision asked.
int SearchSteps(const CalibrationOptions& options) {
    // The clamp keeps the logarithm finite and the count from going negative. A precision of 0.01
    // gives 9.57, so 10 steps; the 1e-9 stops rounding from adding a step to a whole quotient.
    const double precision = std::clamp(options.precision, 1e-6, 1.0);
    return static_cast<int>(std::ceil(std::log(precision) / std::log(GoldenRatio) - 1e-9));
}

// Golden-section search over mistake rates 0 … 1: more mistakes lose more games, so the error
// falls towards the rate that matches and rises past it. The best rate tried is kept, since the
// search's last bracket is only as good as the games behind it.
RateTrial Search(RateFit& fit, const CalibrationOptions& options, const RateTrial& start) {
    double low = 0, high = 1;
    RateTrial best = start;
    auto keep = [&](RateTrial t) {
        if (t.error < best.error) best = t;
        return t;
    };
    RateTrial c = keep(fit.Try(high - GoldenRatio * (high - low)));
    RateTrial d = keep(fit.Try(low + GoldenRatio * (high - low)));
    for (int step = SearchSteps(options); step > 0; --step) {
        // The minimum lies on the side of the smaller error, so the far end is cut off and one new
        // rate is tried per step. A tie keeps the lower part.
        if (c.error <= d.error) {
            high = d.rate;
            d = std::move(c);
            c = keep(fit.Try(high - GoldenRatio * (high - low)));
        } else {
            low = c.rate;
            c = std::move(d);
            d = keep(fit.Try(low + GoldenRatio * (high - low)));
        }
    }
    return best;
}

} // namespace

// The starting rate, the two opening points and one per step: 13 for a precision of 0.01. With no
// usable level nothing is tried.
int RatesToTry(const CalibrationOptions& options) {
    return 3 + SearchSteps(options);
}

Calibration CalibrateMistakeRate(const std::vector<LevelData>& levels,
                                 const std::vector<int>& indexes,
                                 const std::vector<PlayedLevel>& played,
                                 const CalibrationOptions& options,
                                 const std::function<void()>& onRateTried) {
    // levels and indexes run in parallel, so indexes must be at least as long; for a repeated
    // index the later level wins.
    std::map<int, const LevelData*> byIndex;
    for (size_t i = 0; i < levels.size(); ++i)
        byIndex[indexes[i]] = &levels[i];
    std::vector<PlayedLevel> sorted = played;
    std::sort(sorted.begin(), sorted.end(),
              [](const PlayedLevel& a, const PlayedLevel& b) { return a.level < b.level; });

    Calibration c;
    std::vector<FitLevel> used;
    for (const PlayedLevel& p : sorted) {
        // At least one attempt is required whatever minAttempts says, so the total divided by
        // further down cannot be zero.
        auto level = byIndex.find(p.level);
        if (level == byIndex.end())
            c.notInSet.push_back(p.level);
        else if (p.Attempts() < std::max(1LL, options.minAttempts))
            c.fewAttempts.push_back(p.level);
        else
            used.push_back({level->second, p.level, p});
    }
    c.rateBefore = c.rateAfter = options.traits.mistakeRate;
    if (used.empty()) return c;

    RateFit fit(used, options, onRateTried);
    const RateTrial before = fit.Try(options.traits.mistakeRate);
    const RateTrial after = Search(fit, options, before);
    c.rateAfter = after.rate;
    c.errorBefore = before.error;
    c.errorAfter = after.error;
    c.attempts = fit.attempts();
    c.ratesTried = fit.tried();
    // Adds the binomial variances of the simulated and real win rates, weighted as in Try so the
    // result compares with errorAfter. One level with both rates 0.5, 400 runs and 100 attempts
    // gives 0.000625 + 0.0025, a root of about 0.056.
    double variance = 0;
    for (size_t i = 0; i < used.size(); ++i) {
        const double model = after.winRates[i], real = used[i].played.WinRate();
        const double n = static_cast<double>(used[i].played.Attempts());
        variance += n * (model * (1 - model) / options.runs + real * (1 - real) / n);
    }
    c.errorFromLuck = std::sqrt(variance / static_cast<double>(c.attempts));
    for (size_t i = 0; i < used.size(); ++i)
        c.levels.push_back({used[i].index, used[i].played.Attempts(), used[i].played.WinRate(),
                            before.winRates[i], after.winRates[i]});
    return c;
}

} // namespace tangle::levels
