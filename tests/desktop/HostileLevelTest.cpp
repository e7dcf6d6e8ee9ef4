// Hostile and broken level files and command lines through both headless drivers (tangle-sim,
// tangle-game shot): each is refused with exit status 2 and one line naming the field, its value
// and the limit, writes nothing, and stays within a second of processor time and 1 GB of memory
// (enforced as resource limits on the child, so a runaway read is killed rather than waited for).
// Levels with faulty blocks that can still be played are played: a block off the grid is
// skipped with the builder's line, odd types, colours and facings are played as the level
// rules read them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/TempDir.h"

namespace {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true; // the sanitizer's shadow memory needs a huge address space
#else
constexpr bool Sanitized = false;
#endif
constexpr rlim_t MaxCpuSeconds = Sanitized ? 10 : 1;
// The cast comes before the shift so that it is done in the limit's own type; the result is
// 1,073,741,824 bytes.
constexpr rlim_t MaxBytes = rlim_t(1) << 30;

// A normal exit fills status and leaves signal at 0; a kill fills signal and leaves status at -1.
// A killed child thus cannot pass for one that exited with 2.
struct ChildRun {
    int status = -1; // exit status; -1 when killed by a signal
    int signal = 0;
    std::string out, err;
};

// Runs the program with the limits above; standard output and error go to files in `dir`.
ChildRun Limited(const std::vector<std::string>& args, const TempDir& dir) {
    // Each run in the same folder reuses these two names, so runs must follow one another.
    // Truncating on open and reading the files back before returning keeps one run's text out of
    // the next.
    const auto outFile = dir / "stdout.txt", errFile = dir / "stderr.txt";
    pid_t pid = fork();
    if (pid == 0) {
        // Set in the child after the fork, so the test process stays unlimited, and kept across
        // execv. The limit counts processor time, not elapsed time: a child that merely sleeps
        // would not be stopped by it.
        rlimit cpu{MaxCpuSeconds, MaxCpuSeconds};
        setrlimit(RLIMIT_CPU, &cpu);
        if (!Sanitized) {
            rlimit memory{MaxBytes, MaxBytes};
            // Caps the address space: an allocation that would pass it fails inside the child. A
            // sanitized build runs without this cap.
            setrlimit(RLIMIT_AS, &memory);
        }
        int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Descriptors 1 and 2 survive execv, so the program writes to the files without knowing
        // about them.
        dup2(out, 1);
        dup2(err, 2);
        // Holds pointers into the strings of args, which outlive the call, and ends with the null
        // pointer execv requires. execv does no PATH search, so args[0] must be the program's
        // path.
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
        // from the test process, and 127 fails the later check for status 2.
        _exit(127);
    }
    ChildRun run;
    int raw = 0;
    // Waiting first means the output files are complete when they are read below.
    waitpid(pid, &raw, 0);
    if (WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) run.signal = WTERMSIG(raw);
    run.out = ReadBytes(outFile);
    run.err = ReadBytes(errFile);
    return run;
}

struct Hostile {
    std::string name;  // a fixture under tests/fixtures/hostile, or a generated file
    std::string fault; // what the one line must say
};

std::string FixtureFile(const std::string& name) {
    return std::string(TANGLE_SOURCE_DIR) + "/tests/fixtures/hostile/" + name + ".json";
}

// Files too large to keep in the tree, made for the test.
std::string Generated(const TempDir& dir, const std::string& name) {
    // Joins n copies with commas and no trailing one, so the text stays valid JSON: ("null", 3)
    // gives null,null,null.
    auto repeat = [](const std::string& item, int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += (i ? "," : "") + item;
        return s;
    };
    // The sizes choose which limit answers. Five million nulls take 5,000,000 x 4 + 4,999,999 =
    // 24,999,999 bytes, past the 1,048,576 byte limit. The 5000 nulls of many_blocks take only
    // 24,999 bytes, so the file passes that limit and the entry count is what gets refused.
    std::string text;
    if (name == "five_million_nulls")
        text = R"({"gridSize":{"x":3,"y":3},"blocks":[)" + repeat("null", 5'000'000) + "]}";
    else if (name == "many_blocks")
        text = R"({"gridSize":{"x":3,"y":3},"blocks":[)" + repeat("null", 5000) + "]}";
    else if (name == "many_holders")
        text = R"({"gridSize":{"x":3,"y":3},"blindQueues":[{"column":[)" +
               repeat(R"({"color":8})", 5000) + "]}]}";
    else if (name == "many_pipe_rolls")
        text = R"({"gridSize":{"x":3,"y":3},"blocks":[{"type":3,"attachments":[)" +
               repeat(R"({"color":8})", 300) + "]}]}";
    // A name that matches no branch above leaves the text empty, so a new row in GeneratedFiles
    // also needs a branch here.
    auto file = dir / (name + ".json");
    WriteBytes(file, text);
    return file.string();
}

const Hostile Fixtures[] = {
    {"empty_object", "gridSize.x: 0 is outside 1 to 64"},
    {"huge_grid", "gridSize.x: 100000 is outside 1 to 64"},
    {"int_max_grid", "gridSize.x: 2147483647 is outside 1 to 64"},
    {"zero_side", "gridSize.x: 0 is outside 1 to 64"},
    {"negative_side", "gridSize.y: -2 is outside 1 to 64"},
    {"fractional_side", "gridSize.x: expected an integer, got 2.5"},
    {"block_negative", "blocks: none of the 1 lies on the 3 x 2 grid"},
    {"deep_nesting", "nested deeper than the limit of 32 levels"},
    {"long_text", "a text of 2000 bytes, more than the limit of 1024"},
    {"too_many_columns", "blindQueues: 33 entries, more than the limit of 32"},
};

// The counts lie above their limits but not far: 5000 entries against 4096, and 300 against 256.
const Hostile GeneratedFiles[] = {
    {"five_million_nulls", "bytes, more than the limit of 1048576"},
    {"many_blocks", "blocks: 5000 entries, more than the limit of 4096"},
    {"many_holders", "blindQueues[0].column: 5000 entries, more than the limit of 4096"},
    {"many_pipe_rolls", "blocks[0].attachments: 300 entries, more than the limit of 256"},
};

// Counts newline characters, so a message without its final newline fails just as a second line
// does. The signal is printed because a killed child shows only -1 as its status.
void ExpectRefused(const ChildRun& run, const std::string& fault, const std::string& what) {
    EXPECT_EQ(run.status, 2) << what << " signal " << run.signal << "\n" << run.err;
    EXPECT_NE(run.err.find(fault), std::string::npos) << what << "\n" << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << what << "\n" << run.err;
}

// Gives both drivers the same file and expects the same fault text from each. The file need not be
// a regular one: the caller also passes /dev/zero, where only the byte limit ends the read.
void ExpectBothRefuse(const std::string& file, const std::string& fault, const TempDir& dir) {
    const std::string sim = std::string(TANGLE_BINARY_DIR) + "/bin/tangle-sim";
    ChildRun simRun = Limited({sim, "--level", file, "--taps", "0,0"}, dir);
    ExpectRefused(simRun, fault, "tangle-sim " + file);
    EXPECT_TRUE(simRun.out.empty()) << simRun.out;

    // The same path is used for each file in a test and is not cleared between them, so one
    // picture written by mistake also fails the checks that follow.
    const auto picture = dir / "shot.png";
    ChildRun shotRun =
        Limited({TANGLE_GAME_BIN, "shot", "--out", picture.string(), "--level", file}, dir);
    ExpectRefused(shotRun, fault, "tangle-game shot " + file);
    EXPECT_FALSE(std::filesystem::exists(picture)) << "no picture for a refused level";
}

} // namespace

TEST(HostileLevels, EveryDriverRefusesEachWithOneLineAndNoOutput) {
    TempDir dir;
    for (const Hostile& h : Fixtures)
        ExpectBothRefuse(FixtureFile(h.name), h.fault, dir);
    for (const Hostile& h : GeneratedFiles)
        ExpectBothRefuse(Generated(dir, h.name), h.fault, dir);
    // A file that never ends is read only as far as the limit.
    ExpectBothRefuse("/dev/zero", "/dev/zero: the text goes on past the limit of 1048576 bytes",
                     dir);
}

TEST(HostileLevels, OutOfRangeOptionsAndTapsOffTheBoardAreRefused) {
    TempDir dir;
    const std::string level = std::string(TANGLE_SOURCE_DIR) + "/tests/fixtures/quick_win.json";
    const std::string sim = std::string(TANGLE_BINARY_DIR) + "/bin/tangle-sim";
    const auto picture = dir / "shot.png";
    const std::vector<std::string> shot = {TANGLE_GAME_BIN, "shot", "--out", picture.string()};
    // Takes the program by value and returns the extended copy, so sim and shot can be reused as
    // the start of each command.
    auto with = [](std::vector<std::string> program, const std::vector<std::string>& more) {
        program.insert(program.end(), more.begin(), more.end());
        return program;
    };
    struct Case {
        std::vector<std::string> args; // after the program
        std::string fault;
    };
    // Each row runs through both drivers. 99999999999 does not fit a 32-bit integer and is refused
    // while the tap is read; 2147483647 is the largest that does fit, so it gets past the reading
    // and is refused against the 2 x 2 board instead.
    const Case both[] = {
        {{"--level", level, "--level-index", "1000000000"},
         "--level-index: expected a whole number from 0 to 9999, got '1000000000'"},
        {{"--level-index", "-1"},
         "--level-index: expected a whole number from 0 to 9999, got '-1'"},
        {{"--coins", "-5"}, "--coins: expected a whole number from 0 to"},
        {{"--coins", "99999999999999999999"}, "--coins: expected a whole number from 0 to"},
        {{"--taps", "99999999999,0"}, "--taps: expected taps as x,y with whole numbers"},
        {{"--level", level, "--taps", "0,0 2147483647,0"},
         "tap 2147483647,0 is outside the 2 x 2 board"},
    };
    const Case shotOnly[] = {
        {{"--seconds", "1e9"}, "--seconds: expected a number from 0 to 600, got '1e9'"},
        {{"--size", "100000x100000"}, "--size: expected WxH with each side from 64 to 8192"},
    };
    // K counts from 1, which makes 0 the nearest value that must be refused.
    const Case simOnly[] = {
        {{"--items", "shuffle=99999999999"}, "--items: expected NAME=COUNT with a count from 0"},
        {{"--tool", "shuffle@0"}, "--tool: expected NAME@K with K a whole number of 1 or more"},
    };
    // Holds complete commands rather than references, because with() returns temporaries.
    std::vector<std::pair<std::vector<std::string>, std::string>> runs;
    for (const Case& c : both) {
        runs.push_back({with({sim}, c.args), c.fault});
        runs.push_back({with(shot, c.args), c.fault});
    }
    for (const Case& c : shotOnly)
        runs.push_back({with(shot, c.args), c.fault});
    for (const Case& c : simOnly)
        runs.push_back({with({sim}, c.args), c.fault});
    for (const auto& [args, fault] : runs) {
        // Labels the run with its last option and value, such as "--coins -5". This relies on each
        // row ending in such a pair.
        const std::string what = args[0] + " " + args[args.size() - 2] + " " + args.back();
        ChildRun run = Limited(args, dir);
        ExpectRefused(run, fault, what);
        EXPECT_TRUE(run.out.empty()) << what << "\n" << run.out;
        EXPECT_FALSE(std::filesystem::exists(picture)) << what;
    }
}

TEST(LenientLevels, FaultyBlocksAreSkippedOrReadByTheRulesAndTheRestIsPlayed) {
    TempDir dir;
    const std::string sim = std::string(TANGLE_BINARY_DIR) + "/bin/tangle-sim";
    const auto picture = dir / "shot.png";
    struct Case {
        std::string name; // under tests/fixtures/lenient
        std::string taps;
        std::string played; // the start of tangle-sim's JSON line
        std::string logged; // a line the builder logs, or ""
    };
    const Case cases[] = {
        {"block_outside", "0,1", R"({"outcome":"playing","taps_applied":1,"taps_refused":0,)",
         "Block position (3, 0) is out of grid bounds!"},
        // Type 7 is not a pipe, so with a colour it is a roll.
        {"unknown_type", "0,1", R"({"outcome":"playing","taps_applied":1,"taps_refused":0,)", ""},
        {"roll_colour", "0,1", R"({"outcome":"playing","taps_applied":1,"taps_refused":0,)", ""},
        {"holder_colour", "0,1", R"({"outcome":"playing","taps_applied":1,"taps_refused":0,)", ""},
        // The pipe emits its 8, then its 5, each tapped away in turn.
        {"pipe_colour", "0,2 1,2 1,2",
         R"({"outcome":"playing","taps_applied":3,"taps_refused":0,"coins":100,"rolls_left":3,)",
         ""},
        // Facing off the board it still emits: the roll it made is left over.
        {"pipe_off_board", "0,1",
         R"({"outcome":"playing","taps_applied":1,"taps_refused":0,"coins":100,"rolls_left":2,)",
         ""},
        // Colour code 1 shows like 256 yet only code 1 pays into it.
        {"colour_one", "0,0", R"({"outcome":"won","taps_applied":1,)", ""},
        {"colour_one_holders_256", "0,0", R"({"outcome":"playing","taps_applied":1,)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file =
            std::string(TANGLE_SOURCE_DIR) + "/tests/fixtures/lenient/" + c.name + ".json";
        ChildRun simRun = Limited({sim, "--level", file, "--taps", c.taps}, dir);
        EXPECT_EQ(simRun.status, 0) << simRun.err;
        EXPECT_EQ(simRun.out.rfind(c.played, 0), 0u) << simRun.out;

        std::filesystem::remove(picture);
        ChildRun shotRun = Limited({TANGLE_GAME_BIN, "shot", "--out", picture.string(), "--level",
                                    file, "--taps", c.taps, "--seconds", "3"},
                                   dir);
        EXPECT_EQ(shotRun.status, 0) << shotRun.err;
        EXPECT_NE(shotRun.out.find(R"("taps_refused":0,)"), std::string::npos) << shotRun.out;
        EXPECT_TRUE(std::filesystem::exists(picture));
        EXPECT_EQ(shotRun.err.find("Failed to parse JSON data!"), std::string::npos) << shotRun.err;
        if (!c.logged.empty()) {
            EXPECT_NE(shotRun.err.find(c.logged), std::string::npos) << shotRun.err;
        }
    }
}
