/*
 * Scores how closely measured win rates track the target curve and formats the scores as text.
 * FitToCurve makes one pass over the rows for the per-level figures, hands the two collected
 * columns to the rank correlation, and then walks the rows again in whole blocks. The first pass
 * takes a level's role from its stored index, while the second goes by position in the vector. The
 * two agree only when the rows are in index order and start at a multiple of the block size.
 */
#include "levels/check/CurveFit.h"

#include "levels/generator/DifficultyCurve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace tangle::levels {
namespace {

// Gives each value its 1-based rank, with equal values sharing the mean of the places they fill.
// For {5, 3, 5} the sorted order is 1, 0, 2: the 3 gets rank 1, and the two 5s fill places 1 and 2
// counted from zero, so both get 1.5 + 1 = 2.5.
std::vector<double> Ranks(const std::vector<double>& v) {
    std::vector<size_t> order(v.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return v[a] < v[b]; });
    std::vector<double> rank(v.size());
    for (size_t i = 0; i < order.size();) {
        size_t j = i;
        while (j + 1 < order.size() && v[order[j + 1]] == v[order[i]])
            ++j;
        const double mean = (static_cast<double>(i) + static_cast<double>(j)) / 2 + 1;
        for (size_t k = i; k <= j; ++k)
            rank[order[k]] = mean;
        i = j + 1;
    }
    return rank;
}

// Expects two vectors of equal, non-zero length, which SpearmanCorrelation checks first. A side
// without variance would divide by zero, so it yields 0 instead.
double Pearson(const std::vector<double>& a, const std::vector<double>& b) {
    const double n = static_cast<double>(a.size());
    const double ma = std::accumulate(a.begin(), a.end(), 0.0) / n;
    const double mb = std::accumulate(b.begin(), b.end(), 0.0) / n;
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0;
}

double Mean(double sum, int count) {
    return count ? sum / count : 0;
}

} // namespace

double SpearmanCorrelation(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size() || a.size() < 2) return 0;
    return Pearson(Ranks(a), Ranks(b));
}

CurveFit FitToCurve(const std::vector<DifficultyRow>& rows) {
    CurveFit fit;
    fit.levels = static_cast<int>(rows.size());
    if (rows.empty()) return fit;
    std::vector<double> targets, measured;
    double errors = 0, spikes = 0, reliefs = 0, climbs = 0;
    int spikeCount = 0, reliefCount = 0, climbCount = 0, within = 0;
    for (const DifficultyRow& r : rows) {
        targets.push_back(r.target);
        measured.push_back(r.winRate);
        const double error = std::abs(r.winRate - r.target);
        errors += error;
        // The small extra keeps a rate lying exactly on the tolerance edge from being dropped by
        // floating-point rounding.
        within += error <= DifficultyCurve::Tolerance + 1e-9;
        // Of equally bad levels the first is kept. When no level has an error, worstIndex stays at
        // -1.
        if (error > fit.worstError) {
            fit.worstError = error;
            fit.worstIndex = r.index;
        }
        switch (DifficultyCurve::RoleOf(r.index)) {
        case DifficultyCurve::Role::Spike:
            spikes += r.winRate, ++spikeCount;
            break;
        case DifficultyCurve::Role::Relief:
            reliefs += r.winRate, ++reliefCount;
            break;
        default:
            climbs += r.winRate, ++climbCount;
        }
    }
    fit.spearman = SpearmanCorrelation(targets, measured);
    fit.withinTolerance = static_cast<double>(within) / rows.size();
    fit.meanError = errors / rows.size();
    fit.meanSpike = Mean(spikes, spikeCount);
    fit.meanRelief = Mean(reliefs, reliefCount);
    fit.meanClimb = Mean(climbs, climbCount);

    const int block = DifficultyCurve::BlockSize;
    // Rows after the last whole block are left out, except that the first of them still counts as
    // a relief. So 25 rows give 2 blocks and 2 reliefs, while 20 rows give 2 blocks and 1 relief.
    for (size_t start = 0; start + block <= rows.size(); start += block) {
        ++fit.blocks;
        // Starts above any possible win rate, so the first row of the block replaces it.
        double lowest = 2;
        for (int k = 0; k < block; ++k)
            lowest = std::min(lowest, rows[start + k].winRate);
        fit.spikesHardest += rows[start + block - 1].winRate <= lowest;
        if (start + block < rows.size()) {
            ++fit.reliefs;
            fit.reliefsEasier += rows[start + block].winRate > rows[start + block - 1].winRate;
        }
    }
    return fit;
}

void PrintCurveFit(const CurveFit& fit, std::ostream& out) {
    char line[512];
    std::snprintf(line, sizeof line,
                  "\nTarget curve (person-model win rate), %d levels:\n"
                  "  Spearman correlation of target and measured: %.3f\n"
                  "  within %.2f of the target: %.1f%%; mean distance %.3f, worst %.3f (level "
                  "index %d)\n"
                  "  spikes: the hardest level of their block in %d of %d blocks; relief levels "
                  "easier than the spike before in %d of %d\n"
                  "  mean win rate: relief %.3f, climb %.3f, spike %.3f\n",
                  fit.levels, fit.spearman, DifficultyCurve::Tolerance, 100 * fit.withinTolerance,
                  fit.meanError, fit.worstError, fit.worstIndex, fit.spikesHardest, fit.blocks,
                  fit.reliefsEasier, fit.reliefs, fit.meanRelief, fit.meanClimb, fit.meanSpike);
    out << line;
}

} // namespace tangle::levels
