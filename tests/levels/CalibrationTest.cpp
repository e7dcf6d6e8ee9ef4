// Fitting the person model's mistake rate to real players: an export made by the model itself
// with a known rate is fitted back to that rate, levels with too few attempts or outside the
// set are left out, the fit is the same on any thread count, and the command on shipped levels.
#include "levels/check/Calibration.h"
#include "Command.h"
#include "LevelBuilder.h"
#include "levels/model/LevelSet.h"
#include "levels/solver/Difficulty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tangle::levels {
namespace {

struct Sample {
    std::vector<LevelData> levels;
    std::vector<int> indexes;
};

// A few shipped levels, each played as its own index.
Sample ShippedSample(const std::vector<int>& indexes) {
    std::string error;
    std::vector<std::string> files =
        ListLevelFiles(std::string(TANGLE_SOURCE_DIR) + "/assets/levels", &error);
    Sample s;
    for (int index : indexes) {
        LevelData level;
        EXPECT_TRUE(LoadLevelFile(files.at(static_cast<size_t>(index)), level, &error)) << error;
        s.levels.push_back(level);
        s.indexes.push_back(index);
    }
    return s;
}

// What real players would report if they played like the model at `rate`: `attempts` games a
// level, on seeds the fit does not use.
std::vector<PlayedLevel> PlayedByModel(const Sample& s, double rate, int attempts) {
    PlayerTraits traits;
    traits.mistakeRate = rate;
    std::vector<PlayedLevel> played;
    for (size_t i = 0; i < s.levels.size(); ++i) {
        const double won = MeasureWinRate(s.levels[i], s.indexes[i], traits, attempts,
                                          0x5eed0000u + static_cast<uint64_t>(i));
        const long long wins = std::llround(won * attempts);
        played.push_back({s.indexes[i], wins, attempts - wins});
    }
    return played;
}

TEST(Calibration, AnExportPlayedByTheModelFitsBackToItsMistakeRate) {
    // The shipped levels whose win rate moves most with the mistake rate (about 0.9 without
    // mistakes, 0.2 at a quarter of taps): a few of them pin the rate down.
    const Sample sample = ShippedSample({557, 716, 736, 745, 752, 787, 793, 801});
    for (double rate : {0.02, 0.2}) {
        CalibrationOptions options;
        options.runs = 64;
        options.threads = 3;
        Calibration c = CalibrateMistakeRate(sample.levels, sample.indexes,
                                             PlayedByModel(sample, rate, 200), options);
        ASSERT_EQ(c.levels.size(), sample.levels.size());
        EXPECT_EQ(c.rateBefore, PlayerTraits{}.mistakeRate);
        EXPECT_NEAR(c.rateAfter, rate, 0.025) << "made at " << rate;
        EXPECT_LT(c.errorAfter, c.errorBefore) << "made at " << rate;
        // The export is the model's own play: what error is left, luck explains.
        EXPECT_LT(c.errorAfter, 1.5 * c.errorFromLuck) << "made at " << rate;
        EXPECT_EQ(c.ratesTried, RatesToTry(options));
        EXPECT_EQ(c.attempts, 200LL * static_cast<long long>(sample.levels.size()));
    }
}

TEST(Calibration, LeavesOutLevelsWithFewAttemptsAndLevelsOutsideTheSet) {
    Sample tiny;
    for (int index : {0, 1, 2}) {
        tiny.levels.push_back(testing::FirstRollMatters());
        tiny.indexes.push_back(index);
    }
    const std::vector<PlayedLevel> played{
        {2, 30, 20}, {0, 5, 4}, {1, 10, 0}, {9, 100, 100}, {1000, 1, 1}};
    struct Case {
        long long minAttempts;
        std::vector<int> used, few;
    };
    for (const Case& k : {Case{10, {1, 2}, {0}}, Case{9, {0, 1, 2}, {}}, Case{60, {}, {0, 1, 2}}}) {
        CalibrationOptions options;
        options.runs = 8;
        options.minAttempts = k.minAttempts;
        Calibration c = CalibrateMistakeRate(tiny.levels, tiny.indexes, played, options);
        std::vector<int> used;
        for (const CalibratedLevel& l : c.levels)
            used.push_back(l.index);
        EXPECT_EQ(used, k.used) << "at least " << k.minAttempts;
        EXPECT_EQ(c.fewAttempts, k.few) << "at least " << k.minAttempts;
        EXPECT_EQ(c.notInSet, (std::vector<int>{9, 1000}));
        long long attempts = 0;
        for (const CalibratedLevel& l : c.levels)
            attempts += l.attempts;
        EXPECT_EQ(c.attempts, attempts);
        if (used.empty()) {
            EXPECT_EQ(c.ratesTried, 0);
        }
    }
}

TEST(Calibration, TheSameOnAnyThreadCount) {
    const Sample sample = ShippedSample({450, 650});
    const std::vector<PlayedLevel> played = PlayedByModel(sample, 0.1, 100);
    CalibrationOptions options;
    options.runs = 16;
    options.precision = 0.01;
    Calibration one = CalibrateMistakeRate(sample.levels, sample.indexes, played, options);
    options.threads = 3;
    Calibration three = CalibrateMistakeRate(sample.levels, sample.indexes, played, options);
    EXPECT_EQ(one.rateAfter, three.rateAfter);
    EXPECT_EQ(one.errorAfter, three.errorAfter);
    ASSERT_EQ(one.levels.size(), three.levels.size());
    for (size_t i = 0; i < one.levels.size(); ++i)
        EXPECT_EQ(one.levels[i].after, three.levels[i].after) << one.levels[i].index;
}

TEST(Calibration, TheCommandReportsTheFitBeforeAndAfter) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("calibrate-" + std::to_string(::getpid()));
    fs::create_directories(dir / "set");
    // Three of the harder shipped levels, played as the first three of a set (with fewer
    // containers: the person model wins them 0.1 to 0.4 of the time); real players won none.
    for (const char* name : {"level_689.json", "level_690.json", "level_691.json"})
        fs::copy_file(fs::path(TANGLE_SOURCE_DIR) / "assets/levels" / name, dir / "set" / name,
                      fs::copy_options::overwrite_existing);
    std::ofstream(dir / "export.csv") << "level,wins,fails\n0,0,10\n1,0,10\n2,0,10\n9,1,1\n";
    auto run = [&](const std::string& exportFile, const std::string& extra) {
        return testing::RunCommand(std::string(TANGLE_LEVELS_BIN) + " difficulty " +
                                   (dir / "set").string() + " --fit-runs 20 --threads 2" + extra +
                                   " --calibrate " + (dir / exportFile).string());
    };
    auto fitted = run("export.csv", " --min-attempts 10");
    EXPECT_EQ(fitted.status, 0) << fitted.output;
    for (const char* expected :
         {": 3 levels used (30 won or failed attempts, at least 10 a level)",
          "left out, not in the level set: 1 level (9)\n", "before        0.0600  "})
        EXPECT_NE(fitted.output.find(expected), std::string::npos) << expected << fitted.output;
    double before = 0, after = 0, rate = 0;
    auto at = fitted.output.find("\nbefore ");
    ASSERT_NE(at, std::string::npos) << fitted.output;
    std::sscanf(fitted.output.c_str() + at, "\nbefore %*f %lf", &before);
    at = fitted.output.find("\nafter ");
    ASSERT_NE(at, std::string::npos) << fitted.output;
    std::sscanf(fitted.output.c_str() + at, "\nafter %lf %lf", &rate, &after);
    EXPECT_GT(rate, 0.06) << "people lose these more often than the model: it errs more";
    EXPECT_LT(after, before) << fitted.output;
    // Ten attempts a level are below the usual bar: nothing is left to fit.
    auto belowTheBar = run("export.csv", "");
    EXPECT_EQ(belowTheBar.status, 2) << belowTheBar.output;
    EXPECT_NE(belowTheBar.output.find("--min-attempts lowers the bar"), std::string::npos)
        << belowTheBar.output;
    auto missing = run("missing.csv", "");
    EXPECT_EQ(missing.status, 2) << missing.output;
    fs::remove_all(dir);
}

} // namespace
} // namespace tangle::levels
