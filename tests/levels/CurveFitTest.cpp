// The target curve and the figures that compare a set with it: the curve's shape in blocks of
// ten, Spearman's rank correlation, and the counts of spikes and reliefs that land.
#include "levels/check/CurveFit.h"
#include "levels/generator/DifficultyCurve.h"

#include <gtest/gtest.h>

namespace tangle::levels {
namespace {

using Role = DifficultyCurve::Role;

// Targets are win rates, so a lower number means a harder level: within a block they must fall
// strictly from the relief at offset 0 to the spike at the last offset.
TEST(DifficultyCurve, ClimbsWithinEachBlockSpikesAtItsEndAndRelievesAfter) {
    const int block = DifficultyCurve::BlockSize;
    for (int start = 0; start < 840; start += block) {
        EXPECT_EQ(DifficultyCurve::RoleOf(start), Role::Relief);
        EXPECT_EQ(DifficultyCurve::RoleOf(start + block - 1), Role::Spike);
        for (int k = 1; k < block; ++k) {
            EXPECT_LT(DifficultyCurve::Target(start + k), DifficultyCurve::Target(start + k - 1))
                << "level " << start + k << " is no harder than the one before";
        }
        // The last block has no level after it among the 840, so there is no relief to compare.
        if (start + block < 840) {
            EXPECT_GT(DifficultyCurve::Target(start + block),
                      DifficultyCurve::Target(start + block - 1) + 0.05)
                << "relief after the spike of block " << start;
        }
    }
}

// The mean target must fall from block to block while the final step into the spike grows. For
// start 10 the steps compared are level 8 to 9 and level 18 to 19.
TEST(DifficultyCurve, BlocksGetHarderAndSpikesDeeper) {
    auto mean = [](int start) {
        double sum = 0;
        for (int k = 0; k < DifficultyCurve::BlockSize; ++k)
            sum += DifficultyCurve::Target(start + k);
        return sum / DifficultyCurve::BlockSize;
    };
    for (int start = 10; start < 840; start += 10) {
        EXPECT_LT(mean(start), mean(start - 10)) << start;
        double drop = DifficultyCurve::Target(start - 2) - DifficultyCurve::Target(start - 1);
        double nextDrop = DifficultyCurve::Target(start + 8) - DifficultyCurve::Target(start + 9);
        EXPECT_GT(nextDrop, drop) << start;
    }
    for (int i = 0; i < 840; ++i) {
        EXPECT_GT(DifficultyCurve::Target(i), 0.2) << i;
        EXPECT_LE(DifficultyCurve::Target(i), 1.0) << i;
    }
}

TEST(DifficultyCurve, ANewMechanicArrivesOnAnEasyLevel) {
    for (int from : {HiddenFrom, FrozenFrom, PipesFrom, KeysFrom, PairsFrom}) {
        EXPECT_TRUE(DifficultyCurve::Introduces(from));
        EXPECT_EQ(DifficultyCurve::RoleOf(from), Role::Relief) << from;
        EXPECT_GE(DifficultyCurve::Target(from), 0.95) << from;
    }
    EXPECT_FALSE(DifficultyCurve::Introduces(CombineFrom + 10));
}

struct SpearmanCase {
    const char* what;
    std::vector<double> a, b;
    double expected;
};

TEST(CurveFit, SpearmanCorrelation) {
    // The expected values follow from the ranks. Swapping two neighbours of five gives squared
    // rank differences summing to 2, so 1 - 6*2/(5*24) = 0.9. A flat side has no rank variance,
    // and the result must then be 0 instead of a division by zero.
    const SpearmanCase cases[] = {
        {"same order", {1, 2, 3, 4}, {10, 20, 35, 90}, 1.0},
        {"reversed", {1, 2, 3, 4}, {4, 3, 2, 1}, -1.0},
        // Ranks of b with the tie averaged: 1, 2.5, 2.5, 4.
        {"a tie", {1, 2, 3, 4}, {0.1, 0.5, 0.5, 0.9}, 0.9486833},
        {"one side flat", {1, 2, 3}, {5, 5, 5}, 0.0},
        {"two swapped of five", {1, 2, 3, 4, 5}, {1, 3, 2, 4, 5}, 0.9},
    };
    for (const SpearmanCase& c : cases)
        EXPECT_NEAR(SpearmanCorrelation(c.a, c.b), c.expected, 1e-6) << c.what;
}

// Each row's win rate equals its target exactly, so a test can start from a perfect fit and
// disturb single rows.
std::vector<DifficultyRow> RowsOnTarget(int levels) {
    std::vector<DifficultyRow> rows;
    for (int i = 0; i < levels; ++i) {
        DifficultyRow r;
        r.index = i;
        r.target = DifficultyCurve::Target(i);
        r.winRate = r.target;
        rows.push_back(r);
    }
    return rows;
}

TEST(CurveFit, ASetOnItsCurveFitsPerfectly) {
    CurveFit fit = FitToCurve(RowsOnTarget(30));
    EXPECT_NEAR(fit.spearman, 1.0, 1e-9);
    EXPECT_EQ(fit.withinTolerance, 1.0);
    EXPECT_EQ(fit.blocks, 3);
    EXPECT_EQ(fit.spikesHardest, 3);
    // The relief at level 0 follows no spike, so three blocks give only two reliefs to compare, at
    // 10 and 20.
    EXPECT_EQ(fit.reliefs, 2);
    EXPECT_EQ(fit.reliefsEasier, 2);
    EXPECT_LT(fit.meanSpike, fit.meanClimb);
    EXPECT_LT(fit.meanClimb, fit.meanRelief);
}

TEST(CurveFit, MissedSpikesAndLevelsOffTargetAreCounted) {
    std::vector<DifficultyRow> rows = RowsOnTarget(20);
    rows[9].winRate = 1.0; // the first spike is the easiest level of its block, yet in tolerance
    // Row 15 now lies below row 19 in win rate, which takes the place of hardest level in the
    // second block from its spike.
    rows[15].winRate = rows[15].target - 0.3; // harder than the second block's spike
    CurveFit fit = FitToCurve(rows);
    EXPECT_EQ(fit.spikesHardest, 0);
    EXPECT_EQ(fit.reliefsEasier, 0) << "the relief at 10 is not easier than 1.0";
    // Row 15 alone leaves the tolerance, so 19 of 20 rows remain within it.
    EXPECT_NEAR(fit.withinTolerance, 19.0 / 20, 1e-9);
    // The error is a magnitude: row 15 lies 0.3 below its target, yet the figure is positive. Row
    // 9's smaller miss must not displace it as the worst.
    EXPECT_NEAR(fit.worstError, 0.3, 1e-9);
    EXPECT_EQ(fit.worstIndex, 15);
    EXPECT_LT(fit.spearman, 1.0);
}

} // namespace
} // namespace tangle::levels
