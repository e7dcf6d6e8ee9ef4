// How closely a set's measured win rates follow the target curve: rank correlation over the
// set, the share of levels within the tolerance, and whether each block's spike is its
// hardest level and the relief after it easier again.
#pragma once

#include "levels/check/DifficultyTable.h"

#include <ostream>
#include <vector>

namespace tangle::levels {

struct CurveFit {
    int levels = 0;
    double spearman = 0;        // of target and measured win rate
    double withinTolerance = 0; // share of levels
    double meanError = 0;       // mean |measured - target|
    double worstError = 0;
    int worstIndex = -1;
    int blocks = 0;        // whole blocks of ten
    int spikesHardest = 0; // blocks whose spike has the block's lowest win rate (ties count)
    int reliefs = 0;       // relief levels that follow a spike
    int reliefsEasier = 0; // of them, easier than the spike before
    double meanSpike = 0, meanRelief = 0, meanClimb = 0; // measured win rate by role
};

// Spearman's rank correlation, ties ranked by their mean rank; 0 when either side is flat.
double SpearmanCorrelation(const std::vector<double>& a, const std::vector<double>& b);

CurveFit FitToCurve(const std::vector<DifficultyRow>& rows);

void PrintCurveFit(const CurveFit& fit, std::ostream& out);

} // namespace tangle::levels
