// The shipped difficulty table against a fresh measure: a sample of its rows, measured again
// the way the table is made (200 games a level, seed 1), gives the same figures, so the table
// cannot drift from the players' code.
#include "levels/check/DifficultyTable.h"
#include "levels/model/LevelSet.h"

#include <gtest/gtest.h>

namespace tangle::levels {
namespace {

TEST(ShippedDifficultyTable, ASampleMeasuresAgainToTheSameFigures) {
    const std::string root = TANGLE_SOURCE_DIR;
    std::vector<DifficultyRow> rows;
    std::string error;
    ASSERT_TRUE(LoadDifficultyTable(root + "/docs/levels/difficulty.csv", rows, &error)) << error;
    std::vector<std::string> files = ListLevelFiles(root + "/assets/levels", &error);
    ASSERT_EQ(rows.size(), files.size());
    DifficultyOptions options; // as the table is made
    for (size_t i = 0; i < rows.size(); i += 83) {
        LevelData level;
        ASSERT_TRUE(LoadLevelFile(files[i], level, &error)) << error;
        LevelDifficulty d = MeasureDifficulty(level, static_cast<int>(i), options);
        EXPECT_EQ(rows[i].runs, options.runs) << i;
        EXPECT_DOUBLE_EQ(rows[i].winRate, d.WinRate()) << "level " << i;
        EXPECT_DOUBLE_EQ(rows[i].randomWinRate, d.RandomWinRate()) << "level " << i;
        EXPECT_EQ(rows[i].greedyWins, d.greedyWins) << "level " << i;
        EXPECT_EQ(rows[i].outOfMoves, d.outOfMoves) << "level " << i;
    }
}

} // namespace
} // namespace tangle::levels
