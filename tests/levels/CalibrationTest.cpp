// Fitting the person model's mistake rate to real players: reading the server's export, the
// search, and the command on shipped levels.
#include "levels/check/Calibration.h"
#include "Command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

using tangle::levels::CalibrateMistakeRate;
using tangle::levels::ParseLevelExport;
using tangle::levels::RealLevel;

TEST(LevelExport, ReadsCsvAndJsonAndKeepsLevelsWithEndedAttempts) {
    const char* csv = "level,starts,wins,fails,retries,skips,revives,quits,win_rate,"
                      "median_seconds,median_moves\n"
                      "0,5,3,1,0,0,0,1,0.7500,40.0,9.0\n"
                      "4,1,0,0,0,1,0,0,,,\n"
                      "7,2,0,2,0,0,0,0,0.0000,80.0,20.0\n";
    const char* json = R"([{"level":0,"wins":3,"fails":1,"win_rate":0.75},
                          {"level":4,"wins":0,"fails":0,"win_rate":null},
                          {"level":7,"wins":0,"fails":2}])";
    for (const char* text : {csv, json}) {
        std::vector<RealLevel> levels;
        std::string error;
        ASSERT_TRUE(ParseLevelExport(text, levels, &error)) << error;
        ASSERT_EQ(levels.size(), 2u) << "level 4 had no attempt that ended";
        EXPECT_EQ(levels[0].level, 0);
        EXPECT_EQ(levels[0].attempts, 4);
        EXPECT_DOUBLE_EQ(levels[0].winRate, 0.75);
        EXPECT_EQ(levels[1].level, 7);
        EXPECT_DOUBLE_EQ(levels[1].winRate, 0);
    }
    struct Case {
        const char* text;
        const char* reason;
    } bad[] = {
        {"index,target\n0,1\n", "line 1"},
        {"level,wins,fails\n0,1\n", "line 2"},
        {"level,wins,fails\n0,x,1\n", "line 2"},
        {"level,wins,fails\n0,1,1\n-3,1,1\n", "line 3"},
        {R"({"level":0})", "array"},
        {R"([{"level":0,"wins":1.5,"fails":0}])", "entry 0"},
        {R"([{"level":0,"wins":1,"fails":0},{"level":"1"}])", "entry 1"},
    };
    for (const auto& c : bad) {
        std::vector<RealLevel> levels;
        std::string error;
        EXPECT_FALSE(ParseLevelExport(c.text, levels, &error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(Calibration, FindsTheMistakeRateWhoseWinRatesMatchRealPlay) {
    // A model whose win rate falls with its mistake rate, the steeper the harder the level.
    std::vector<RealLevel> real{{0, 100, 0.9}, {1, 100, 0.6}, {2, 10, 0.3}};
    const double truth = 0.23;
    auto model = [&](double rate) {
        std::vector<double> rates;
        for (const auto& level : real) {
            double steepness = (1 - level.winRate) / truth;
            rates.push_back(std::max(0.0, 1 - steepness * rate));
        }
        return rates;
    };
    auto result = CalibrateMistakeRate(real, 0.06, model);
    EXPECT_NEAR(result.after.mistakeRate, truth, 0.005);
    EXPECT_LT(result.after.weightedRmse, 0.01);
    EXPECT_GT(result.before.weightedRmse, 0.1);
    EXPECT_DOUBLE_EQ(result.before.mistakeRate, 0.06);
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
    std::ofstream(dir / "export.csv") << "level,wins,fails\n0,0,10\n1,0,10\n2,0,10\n";
    std::ofstream(dir / "beyond.csv") << "level,wins,fails\n9,1,1\n";
    auto run = [&](const std::string& exportFile) {
        return tangle::levels::testing::RunCommand(
            std::string(TANGLE_LEVELS_BIN) + " difficulty " + (dir / "set").string() +
            " --runs 20 --threads 2 --calibrate " + (dir / exportFile).string());
    };
    auto fitted = run("export.csv");
    EXPECT_EQ(fitted.status, 0) << fitted.output;
    EXPECT_NE(fitted.output.find("calibration over 3 levels, 30 real attempts"), std::string::npos)
        << fitted.output;
    EXPECT_NE(fitted.output.find("before  mistake_rate 0.060"), std::string::npos) << fitted.output;
    double before = 0, after = 0, rate = 0;
    auto at = fitted.output.find("before  mistake_rate");
    ASSERT_NE(at, std::string::npos) << fitted.output;
    std::sscanf(fitted.output.c_str() + at, "before  mistake_rate %*f  weighted RMSE %lf", &before);
    at = fitted.output.find("after   mistake_rate");
    ASSERT_NE(at, std::string::npos) << fitted.output;
    std::sscanf(fitted.output.c_str() + at, "after   mistake_rate %lf  weighted RMSE %lf", &rate,
                &after);
    EXPECT_GT(rate, 0.06) << "people lose these more often than the model: it errs more";
    EXPECT_LT(after, before) << fitted.output;
    auto beyond = run("beyond.csv");
    EXPECT_EQ(beyond.status, 2) << beyond.output;
    EXPECT_NE(beyond.output.find("level 10"), std::string::npos) << beyond.output;
    auto missing = run("missing.csv");
    EXPECT_EQ(missing.status, 2) << missing.output;
    fs::remove_all(dir);
}
