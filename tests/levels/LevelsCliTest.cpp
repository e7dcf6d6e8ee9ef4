// The tangle-levels program end to end: bad files are named with their fault and exit 2,
// broken sets fail the check, generation is reproducible, previews are written, difficulty is
// printed per level and its table must keep matching the files.
#include "Command.h"
#include "LevelBuilder.h"
#include "levels/model/LevelFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tangle::levels {
namespace {

namespace fs = std::filesystem;

using testing::CommandResult;

// The arguments are appended as one string without quoting, so a path passed in must not contain
// spaces.
CommandResult Levels(const std::string& args) {
    return testing::RunCommand(std::string(TANGLE_LEVELS_BIN) + " " + args);
}

// A folder of its own for one test, deleted with the object. Paths handed out by File and str are
// usable only while the object lives, so it has to stay in scope until the last command has run.
class TempDir {
  public:
    TempDir() {
        // The process id keeps test programs running side by side apart, and the counter separates
        // several folders within one process, as when a test holds two at once.
        path_ = fs::temp_directory_path() / ("tangle-levels-test-" + std::to_string(::getpid()) +
                                             "-" + std::to_string(next_++));
        // A process that ended early may have left a folder under the same id, and old level files
        // in it would be counted as part of the set.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string File(const std::string& name, const std::string& text) const {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is returned and a command reads the file. An existing file of that name
        // is replaced, which the table test uses to change a level.
        std::ofstream(path_ / name) << text;
        return (path_ / name).string();
    }
    std::string str() const { return path_.string(); }

  private:
    fs::path path_;
    static inline int next_ = 0;
};

std::string Read(const std::string& path) {
    // Binary mode keeps PNG bytes unchanged. A file that cannot be opened gives an empty string,
    // not an error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A winnable one-roll level.
std::string Tiny() {
    // One roll needs three holders of its colour, so this is a balanced level with a single
    // possible tap.
    return WriteLevel(testing::LevelBuilder(1, 1).Roll(0, 0, 8).Column({8, 8, 8}).Build());
}

// The command is a printf format and has to contain exactly one %s.
struct BadFile {
    const char* command; // %s is the file, or its folder for check
    const char* text;
    const char* fault;
};

class LevelsCliBadFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(LevelsCliBadFiles, NameTheFileAndTheFaultAndExit2) {
    TempDir dir;
    std::string file = dir.File("bad.json", GetParam().text);
    char args[512];
    // The check command takes a folder and the others a file. Searching backwards from position 0
    // can match only at the start, so this tests whether the command begins with "check".
    bool folder = std::string(GetParam().command).rfind("check", 0) == 0;
    std::snprintf(args, sizeof args, GetParam().command, folder ? dir.str().c_str() : file.c_str());
    CommandResult r = Levels(args);
    EXPECT_EQ(r.status, 2) << r.output;
    // The full path of the file is expected even when only its folder was passed, with the fault
    // directly after it.
    EXPECT_NE(r.output.find(file + ": " + GetParam().fault), std::string::npos) << r.output;
}

// The same faults are reached through solve, render and check, since a user may meet a bad file in
// any of them. The check case also shows that the command reads a file called bad.json, not only
// names of the level_000.json form.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelsCliBadFiles,
    ::testing::Values(BadFile{"solve %s", "{\"gridSize\":", "not valid JSON"},
                      BadFile{"solve %s --level-index 3", "", "the level text is empty"},
                      BadFile{"render %s --out /dev/null", R"({"blocks":[{"position":{"x":"a"}}]})",
                              "blocks[0].position.x: expected an integer"},
                      BadFile{"check %s", R"({"gridSize":[3,3]})",
                              "gridSize: expected an object"}));

TEST(LevelsCli, AMissingFileIsReported) {
    CommandResult r = Levels("solve /nonexistent/level.json");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("/nonexistent/level.json: cannot be read"), std::string::npos);
}

// Exit status 2 stands for a command that could not be carried out, such as wrong arguments or
// unreadable input. Status 1 is kept for a level or set that was read and found wanting, as the
// tests below expect.
TEST(LevelsCli, BadArgumentsExit2WithUsage) {
    EXPECT_EQ(Levels("").status, 2);
    EXPECT_EQ(Levels("frobnicate").status, 2);
    EXPECT_EQ(Levels("solve x.json --level-index seven").status, 2);
    EXPECT_EQ(Levels("generate --count 0 --seed 1 --out /tmp/x").status, 2);
    CommandResult help = Levels("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("generate --count N --seed S --out DIR"), std::string::npos);
}

TEST(LevelsCli, SolvePrintsTheWinningTaps) {
    TempDir dir;
    CommandResult r = Levels("solve " + dir.File("tiny.json", Tiny()));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("winnable in 1 taps"), std::string::npos) << r.output;
    // The tap is printed as the cell of the roll, x before y.
    EXPECT_NE(r.output.find(": 0,0"), std::string::npos) << r.output;
}

TEST(LevelsCli, SolveSaysWhyALevelCannotBeWon) {
    TempDir dir;
    std::string file = dir.File(
        "short.json", WriteLevel(testing::LevelBuilder(1, 1).Roll(0, 0, 8).Column({8, 8}).Build()));
    // The file is well formed, so the status is 1 and not 2. Two holders of colour 8 cannot use up
    // a roll that needs three, and the reason given names that colour.
    CommandResult r = Levels("solve " + file);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("not winnable: colour 8 has 2 knot holders"), std::string::npos)
        << r.output;
}

TEST(LevelsCli, CheckFailsABrokenSetAndSummarises) {
    TempDir dir;
    dir.File("level_000.json", Tiny());
    dir.File("level_001.json",
             WriteLevel(testing::LevelBuilder(1, 1).Roll(0, 0, 8).Column({8, 8}).Build()));
    // The broken level must not end the run: the summary still has to count both files and give
    // the solve times.
    CommandResult r = Levels("check " + dir.str());
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("BROKEN " + dir.str() + "/level_001.json: colour 8 has 2 knot"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("Levels: 2, winnable: 1, broken: 1"), std::string::npos);
    EXPECT_NE(r.output.find("Solve time: median"), std::string::npos);
    // A carriage return followed by a bracket is how the progress bar begins. Here the output is
    // captured, not shown on a terminal, so the bar has to stay out.
    EXPECT_EQ(r.output.find("\r["), std::string::npos) << "no progress bar off a terminal";
}

TEST(LevelsCli, GenerateIsReproducibleAndPassesCheck) {
    TempDir a, b;
    ASSERT_EQ(Levels("generate --count 6 --seed 5 --out " + a.str()).status, 0);
    // The second run differs only in its thread count, so the files may depend on the seed and the
    // index but not on which thread made them.
    ASSERT_EQ(Levels("generate --count 6 --seed 5 --out " + b.str() + " --threads 3").status, 0);
    for (int i = 0; i < 6; ++i) {
        std::string name = '/' + LevelFileName(i);
        // Read returns an empty string for a missing file, so without this check two missing files
        // would pass as equal.
        EXPECT_FALSE(Read(a.str() + name).empty());
        EXPECT_EQ(Read(a.str() + name), Read(b.str() + name)) << name;
    }
    const std::string chart = a.str() + "/curve.png";
    CommandResult check = Levels("check " + a.str() + " --chart " + chart);
    EXPECT_EQ(check.status, 0) << check.output;
    // A PNG file starts with one non-text byte followed by the letters PNG, hence characters 1 to
    // 3.
    EXPECT_EQ(Read(chart).substr(1, 3), "PNG");
}

std::string FirstRollMattersText() {
    return WriteLevel(testing::FirstRollMatters());
}

TEST(LevelsCli, DifficultyPrintsOneJsonObjectALevelTheSameOnAnyThreads) {
    TempDir dir;
    dir.File("level_000.json", FirstRollMattersText());
    dir.File("level_001.json", Tiny());
    CommandResult one = Levels("difficulty " + dir.str() + " --runs 60 --seed 3 --threads 1");
    CommandResult two = Levels("difficulty " + dir.str() + " --runs 60 --seed 3 --threads 2");
    ASSERT_EQ(one.status, 0) << one.output;
    // The whole output is compared, so both the figures and the order of the lines have to be
    // independent of the thread count.
    EXPECT_EQ(one.output, two.output);
    EXPECT_EQ(one.output.find("\r["), std::string::npos) << "no progress bar off a terminal";
    std::istringstream lines(one.output);
    std::string line;
    std::vector<nlohmann::json> levels;
    // Each line has to be a complete JSON object; anything else among the output makes the parse
    // throw and the test fail.
    while (std::getline(lines, line))
        levels.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(levels.size(), 2u) << one.output;
    for (int i = 0; i < 2; ++i) {
        const nlohmann::json& j = levels[i];
        EXPECT_EQ(j.at("index"), i);
        EXPECT_EQ(j.at("runs"), 60);
        EXPECT_EQ(j.at("greedy_wins"), true);
        EXPECT_GE(j.at("win_rate").get<double>(), 0.95);
        EXPECT_GT(j.at("moves").get<double>(), 0);
        EXPECT_EQ(j.at("out_of_moves"), 0);
    }
    // A random player loses only when the 8 comes last of five rolls, so the expected rate is 1 -
    // 1/5 = 0.8. With 60 games the standard deviation is about 0.05, and the margin of 0.15 allows
    // nearly three of them.
    EXPECT_NEAR(levels[0].at("random_win_rate").get<double>(), 0.8, 0.15);
    // With one roll there is only one tap to choose, so even random play wins every game.
    EXPECT_EQ(levels[1].at("random_win_rate").get<double>(), 1.0);

    // The index option replaces the one the file name suggests. At index 4 there is room for all
    // five rolls at once, so no order of taps can lose.
    CommandResult asIndex4 =
        Levels("difficulty " + dir.str() + "/level_000.json --level-index 4 --runs 60");
    ASSERT_EQ(asIndex4.status, 0) << asIndex4.output;
    nlohmann::json j = nlohmann::json::parse(asIndex4.output);
    EXPECT_EQ(j.at("index"), 4);
    EXPECT_EQ(j.at("random_win_rate").get<double>(), 1.0) << "five containers from index 4";

    EXPECT_EQ(Levels("difficulty " + dir.str() + " --runs 0").status, 2);
    CommandResult missing = Levels("difficulty /nonexistent/level.json");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.output.find("/nonexistent/level.json: cannot be read"), std::string::npos);
}

TEST(LevelsCli, CheckFailsWhenTheDifficultyTableNoLongerMatchesTheFiles) {
    TempDir dir;
    dir.File("level_000.json", FirstRollMattersText());
    dir.File("level_001.json", Tiny());
    const std::string table = dir.str() + "/difficulty.csv";
    const std::string chart = dir.str() + "/difficulty.png";
    CommandResult made =
        Levels("difficulty " + dir.str() + " --runs 40 --table " + table + " --chart " + chart);
    ASSERT_EQ(made.status, 0) << made.output;
    EXPECT_EQ(Read(chart).substr(1, 3), "PNG");
    CommandResult good = Levels("check " + dir.str() + " --table " + table);
    EXPECT_EQ(good.status, 0) << good.output;
    EXPECT_NE(good.output.find("Spearman correlation of target and measured"), std::string::npos)
        << good.output;
    EXPECT_NE(good.output.find("within 0.10 of the target"), std::string::npos) << good.output;

    // The intact table is kept in memory, as the last part of the test needs a shortened copy of
    // it.
    const std::string rows = Read(table);
    // The file now holds another valid level while the table still describes the old one. Rows are
    // counted from 1, so level_001.json is row 2.
    dir.File("level_001.json", FirstRollMattersText());
    CommandResult changed = Levels("check " + dir.str() + " --table " + table);
    EXPECT_EQ(changed.status, 1) << changed.output;
    EXPECT_NE(changed.output.find("TABLE " + table +
                                  ": row 2 (level_001.json): the level file "
                                  "has changed since it was measured"),
              std::string::npos)
        << changed.output;

    // The measured level is put back first, so that the missing row is the only thing wrong.
    dir.File("level_001.json", Tiny());
    // This drops the last row. The text ends in a newline, so the search starts one character
    // before it and finds the newline that ends the previous row. For "h\na\nb\n", with 6
    // characters, it starts at 4, finds 3 and keeps 4 characters, "h\na\n".
    std::ofstream(table) << rows.substr(0, rows.rfind('\n', rows.size() - 2) + 1);
    CommandResult shortTable = Levels("check " + dir.str() + " --table " + table);
    EXPECT_EQ(shortTable.status, 1) << shortTable.output;
    EXPECT_NE(shortTable.output.find("the table has 1 rows for 2 level files"), std::string::npos)
        << shortTable.output;

    // A table that cannot be opened is an input error with status 2, unlike a table that disagrees
    // with the files, which gives 1.
    CommandResult noTable = Levels("check " + dir.str() + " --table " + dir.str() + "/none.csv");
    EXPECT_EQ(noTable.status, 2) << noTable.output;
    EXPECT_NE(noTable.output.find("none.csv: cannot open the table"), std::string::npos);
}

const char* ExportHeader =
    "level,starts,wins,fails,retries,skips,revives,quits,win_rate,median_seconds,median_moves\n";

TEST(LevelsCli, CalibrateFitsTheLevelsWithEnoughAttemptsAndPrintsBeforeAndAfter) {
    TempDir dir;
    dir.File("level_000.json", FirstRollMattersText());
    dir.File("level_001.json", FirstRollMattersText());
    dir.File("level_002.json", Tiny());
    // Attempts are wins plus fails: 60 for level 0, 20 for level 1, 100 for level 2 and 80 for
    // level 7. Starts and quits do not count, so level 0 has 60 and not 70. At the default bar of
    // 50, levels 0 and 2 are used, 160 attempts together. Level 7 is over the bar but has no file
    // in the folder, so it is listed under a reason of its own.
    const std::string exported =
        dir.File("export.csv", std::string(ExportHeader) + "0,70,30,30,0,0,0,10,0.5000,20.0,5.0\n"
                                                           "1,20,10,10,0,0,0,0,0.5000,20.0,5.0\n"
                                                           "2,100,90,10,0,0,0,0,0.9000,9.0,1.0\n"
                                                           "7,80,40,40,0,0,0,0,0.5000,30.0,6.0\n");
    const std::string levels = dir.str() + " --calibrate " + exported + " --fit-runs 16";
    CommandResult r = Levels("difficulty " + levels + " --threads 2");
    ASSERT_EQ(r.status, 0) << r.output;
    // These pieces include the padding between columns, so a change to a column's width in the
    // printed tables has to be made here too.
    for (const std::string& expected :
         {"calibrated against " + exported +
              ": 2 levels used (160 won or failed attempts, at least 50 a level)\n",
          std::string("left out, fewer than 50 attempts: 1 level (1)\n"),
          std::string("left out, not in the level set: 1 level (7)\n"),
          std::string("before        0.0600  "), std::string("\nafter   "),
          std::string("\nluck                  0."), std::string("index  attempts  real    before"),
          std::string("\n    0        60  0.5000  "), std::string("\n    2       100  0.9000  ")})
        EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "\n" << r.output;
    // A table row for level 1 would begin like this. Being named as left out is right, being
    // listed with figures is not.
    EXPECT_EQ(r.output.find("\n    1  "), std::string::npos) << "below the bar\n" << r.output;

    // Level 1 has exactly 20 attempts, so this also checks that the bar itself is enough. The
    // total becomes 60 + 20 + 100 = 180.
    CommandResult lowerBar = Levels("difficulty " + levels + " --min-attempts 20");
    ASSERT_EQ(lowerBar.status, 0) << lowerBar.output;
    EXPECT_NE(lowerBar.output.find("3 levels used (180 won or failed attempts, at least 20"),
              std::string::npos)
        << lowerBar.output;
    EXPECT_NE(lowerBar.output.find("\n    1        20  0.5000  "), std::string::npos)
        << lowerBar.output;
}

TEST(LevelsCli, CalibrateRefusesABadExportWithOneLine) {
    TempDir dir;
    dir.File("level_000.json", Tiny());
    struct Case {
        std::string exportText, extra, line; // line after "tangle-levels: " (%s the export)
    };
    // The name has no extension, and both CSV and JSON texts are stored under it, so the format
    // has to be recognised from the contents.
    const std::string path = dir.str() + "/export";
    for (const Case& k : {
             Case{std::string(ExportHeader) + "0,3,1,1,0,0,0,0,0.5,1.0,1.0\n0,3,1,one,0,0,0,0,,,\n",
                  "",
                  path + ": line 3: fails: expected a whole number from 0 to 1000000000000, "
                         "got \"one\""},
             Case{"[{\"level\": 0, \"wins\": 1}]", "",
                  path + ": [0].fails: expected a whole number from 0 to 1000000000000, got "
                         "nothing"},
             Case{std::string(ExportHeader) + "0,3,1,1,0,0,0,0,0.5,1.0,1.0\n", "",
                  path + ": no level of the set has 50 won or failed attempts or more "
                         "(--min-attempts lowers the bar)"},
             Case{"[]", " --table " + dir.str() + "/t.csv",
                  "--calibrate measures no table or chart; give it without --table and --chart"},
         }) {
        dir.File("export", k.exportText);
        CommandResult r = Levels("difficulty " + dir.str() + " --calibrate " + path + k.extra);
        EXPECT_EQ(r.status, 2) << r.output;
        // The whole output is compared, so a refusal may print neither a second line nor any
        // partial result.
        EXPECT_EQ(r.output, "tangle-levels: " + k.line + "\n");
    }
    CommandResult missing = Levels("difficulty " + dir.str() + " --calibrate " + path + ".none");
    EXPECT_EQ(missing.status, 2) << missing.output;
    // Only the start of the message is compared, as more text may follow it.
    EXPECT_EQ(missing.output.rfind("tangle-levels: " + path + ".none: cannot read the export", 0),
              0u)
        << missing.output;
}

TEST(LevelsCli, RenderWritesAPng) {
    TempDir dir;
    std::string out = dir.str() + "/tiny.png";
    // The file is written while the argument string is being built, so it exists before the
    // command starts.
    CommandResult r = Levels("render " + dir.File("tiny.json", Tiny()) + " --out " + out);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(Read(out).substr(1, 3), "PNG");
}

} // namespace
} // namespace tangle::levels
