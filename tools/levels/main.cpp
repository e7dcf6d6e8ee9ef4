// tangle-levels: solve, generate, render and check level files.
#include "base/cli/CommandLine.h"
#include "levels/check/Calibration.h"
#include "levels/check/Checker.h"
#include "levels/check/CurveFit.h"
#include "levels/check/DifficultyTable.h"
#include "levels/check/ProgressBar.h"
#include "levels/generator/Generator.h"
#include "levels/model/LevelFile.h"
#include "levels/model/LevelSet.h"
#include "levels/model/LevelValidator.h"
#include "levels/render/CurveChart.h"
#include "levels/render/DifficultyChart.h"
#include "levels/render/PreviewRenderer.h"
#include "levels/solver/Difficulty.h"
#include "levels/solver/Solver.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace tangle::levels;

namespace {

// Also returned when generating fails or when a table or picture can't be written, so 1 doesn't
// always point at a level.
constexpr int ExitBroken = 1;
// Shares the command-line parser's usage status, so a bad level file and a bad argument look the
// same to a calling script. The epilogue below spells both statuses out as numbers and has to be
// kept in step.
constexpr int ExitBadInput = base::cli::ExitUsage;
// Level numbers beyond this have no use; a bound keeps a mistyped index from passing.
constexpr int MaxLevelIndex = 9999;
constexpr int MaxThreads = 256;
constexpr double MaxSeconds = 24 * 3600;
constexpr int MaxRuns = 100'000;

// Every command's arguments; each command reads its own.
struct Args {
    // Commands read targets[0] without checking the size, and rely on the parser to demand exactly
    // one positional argument.
    std::vector<std::string> targets; // the FILE or DIR named
    int levelIndex = 0;
    SolveLimits limits;
    // These threads serve generate and check. The difficulty command has its own field because its
    // default is the machine's core count, not 1.
    int count = 0, first = 0, threads = 1;
    long long seed = 0;
    std::string out;
    std::optional<std::string> chart, table;
    DifficultyOptions difficulty;
    // Starts from the library's own default, so leaving out --seed gives the same games as a plain
    // DifficultyOptions. It is held as a signed number for the parser and cast back once parsed;
    // the option's lower bound of 0 keeps that cast exact.
    long long difficultySeed = static_cast<long long>(DifficultyOptions{}.seed);
    // hardware_concurrency may return 0 when the count is unknown; the max turns that into one
    // thread.
    int difficultyThreads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Being set is what switches the difficulty command from measuring to calibrating.
    std::optional<std::string> calibrate; // the levels export to fit the person model to
    CalibrationOptions calibration;
};

void TimeLimit(base::cli::OptionSet& set, Args& a) {
    set.Number("--time-limit", "S", a.limits.seconds, 0.001, MaxSeconds,
               "seconds the solver may take per level");
}

void Threads(base::cli::OptionSet& set, Args& a) {
    set.Number("--threads", "T", a.threads, 1, MaxThreads, "levels worked on at once");
}

// The levels a command plays: one file as a given index, or a folder's files by position.
void FileOrFolder(base::cli::OptionSet& set, Args& a) {
    set.Positional("FILE|DIR", a.targets, 1, 1,
                   "a level file, or a folder whose files are played as their position in it "
                   "(sorted by name)");
    // Has no effect on a folder, whose files take their index from their position.
    set.Number("--level-index", "N", a.levelIndex, 0, MaxLevelIndex,
               "the level index a single file is played as");
}

// Ties each option to a field of `a`, which parsing fills in, so `a` must outlive the returned
// command line. A command added here also needs its own branch in main.
base::cli::CommandLine LevelsCommandLine(Args& a) {
    base::cli::CommandLine line("tangle-levels", "Solves, generates, renders and checks level "
                                                 "files.");
    base::cli::OptionSet& solve = line.Command(
        "solve", "Decide whether each level can be won without tools and print a winning tap "
                 "sequence (\"x,y x,y ...\").");
    FileOrFolder(solve, a);
    TimeLimit(solve, a);

    base::cli::OptionSet& generate = line.Command(
        "generate", "Make levels K .. K+N-1 as DIR/level_NNN.json. The same seed always makes "
                    "the same levels.");
    // The upper bound is 10000, so a set starting at index 0 can run right up to index 9999.
    generate.Number("--count", "N", a.count, 1, MaxLevelIndex + 1, "how many levels to make")
        .Required();
    generate
        .Number("--seed", "S", a.seed, 0LL, std::numeric_limits<long long>::max(),
                "the seed of the set")
        .Required();
    generate.Text("--out", "DIR", a.out, "the folder to write them to").Required();
    generate.Number("--first", "K", a.first, 0, MaxLevelIndex, "the index of the first level");
    Threads(generate, a);

    base::cli::OptionSet& difficulty = line.Command(
        "difficulty", "Measure how hard each level is: the person model's win rate over R "
                      "seeded games, whether the greedy player wins, and the random player's "
                      "win rate over R games. Prints one JSON object a level, one a line.");
    FileOrFolder(difficulty, a);
    difficulty.Number("--runs", "R", a.difficulty.runs, 1, MaxRuns, "games per player and level");
    difficulty.Number("--seed", "S", a.difficultySeed, 0LL, std::numeric_limits<long long>::max(),
                      "the seed of the games; the same seed gives the same figures");
    // Declared here and not through Threads() because it fills difficultyThreads, with its
    // different default.
    difficulty.Number("--threads", "T", a.difficultyThreads, 1, MaxThreads,
                      "levels measured at once");
    // The same field serves two directions: difficulty writes the table to this path, while check
    // reads it from there and compares.
    difficulty.Text("--table", "FILE.csv", a.table,
                    "also write the difficulty table (target and measured per level)");
    difficulty.Text("--chart", "FILE.png", a.chart, "also draw target and measured win rates");
    difficulty.Number("--mistake-rate", "P", a.difficulty.traits.mistakeRate, 0.0, 1.0,
                      "the person model's share of taps made without thinking");
    difficulty.Text("--calibrate", "EXPORT", a.calibrate,
                    "instead, fit the person model's mistake rate to real players: EXPORT is "
                    "tangle-server's levels export (CSV or JSON) for this level set; prints the "
                    "rate and the error before and after, and each level used");
    difficulty.Number("--min-attempts", "N", a.calibration.minAttempts, 1LL, 1'000'000'000LL,
                      "with --calibrate: levels with fewer won or failed attempts are left out");
    difficulty.Number("--fit-runs", "R", a.calibration.runs, 1, MaxRuns,
                      "with --calibrate: person-model games per level and mistake rate tried");

    base::cli::OptionSet& render =
        line.Command("render", "Draw a level: columns, containers and board.");
    render.Positional("FILE", a.targets, 1, 1, "the level file");
    render.Text("--out", "FILE.png", a.out, "the picture to write").Required();
    render.Number("--level-index", "N", a.levelIndex, 0, MaxLevelIndex,
                  "the level index the file is drawn as");

    base::cli::OptionSet& check = line.Command(
        "check", "Parse, validate and solve every level of a set and print a summary table. "
                 "Exits 1 when a level is broken.");
    check.Positional("DIR", a.targets, 1, 1, "the folder of level files");
    TimeLimit(check, a);
    Threads(check, a);
    check.Text("--chart", "FILE.png", a.chart, "also draw the set's difficulty curve");
    check.Text("--table", "FILE.csv", a.table,
               "the set's difficulty table: it must match the files; prints how far the set "
               "lies from its target curve");

    line.SetEpilogue("Exit status: 0 on success, 1 when a level is not winnable or broken, 2 on a "
                     "bad\nlevel file or bad arguments.\n");
    return line;
}

// Returns the status so that a caller can report and leave in one statement. Failures to write
// output don't go through here, since they exit with ExitBroken.
int Fail(const std::string& message) {
    std::cerr << "tangle-levels: " << message << "\n";
    return ExitBadInput;
}

// The level files a FILE|DIR argument names, each with the index it is played as.
bool LevelsNamed(const Args& args, std::vector<std::pair<std::string, int>>& levels,
                 std::string& error) {
    const std::string& target = args.targets[0];
    // A path that doesn't exist also counts as a single file here; the error then comes from
    // loading it.
    if (!std::filesystem::is_directory(target)) {
        levels.push_back({target, args.levelIndex});
        return true;
    }
    // Failure is told by the error text and not by an empty list, so `error` must be empty on
    // entry. An empty folder therefore succeeds with no levels, and callers that mind must test
    // for it.
    std::vector<std::string> files = ListLevelFiles(target, &error);
    if (!error.empty()) return false;
    // The index is the place in the list, not the number in the name: a folder holding only
    // level_005.json and level_007.json plays them as 0 and 1.
    for (size_t i = 0; i < files.size(); ++i)
        levels.push_back({files[i], static_cast<int>(i)});
    return true;
}

// Works through the levels one by one and goes on past bad ones, so a single run reports on the
// whole folder. The status remembers the worst outcome seen.
int SolveCommand(const Args& args) {
    std::string error;
    std::vector<std::pair<std::string, int>> levels;
    if (!LevelsNamed(args, levels, error)) return Fail(error);

    int status = 0;
    for (const auto& [file, levelIndex] : levels) {
        LevelData level;
        if (!LoadLevelFile(file, level, &error)) {
            std::cerr << "tangle-levels: " << error << "\n";
            // Overrides an earlier ExitBroken: an unwinnable level followed by an unreadable one
            // ends in 2.
            status = ExitBadInput;
            continue;
        }
        // Validation faults are only warnings here. The level is still solved, and the exit status
        // depends on the verdict alone.
        for (const std::string& fault : ValidateLevel(level))
            std::cerr << "tangle-levels: warning: " << file << ": " << fault << "\n";
        ModelOptions model;
        // The container count follows from the index, so the same file can be winnable at one
        // index and not at another.
        model.containers = ContainerCount(levelIndex);
        SolveResult r = Solve(level, model, args.limits);
        std::printf("%s (level index %d, %d containers): %s", file.c_str(), levelIndex,
                    model.containers, VerdictName(r.verdict));
        if (r.verdict == Verdict::Winnable)
            std::printf(" in %zu taps (%ld states, %.1f ms): %s\n", r.taps.size(), r.states,
                        r.seconds * 1000, FormatTaps(r.taps).c_str());
        else
            std::printf(": %s\n", r.reason.c_str());
        // Any verdict but Winnable counts as a failure. The test for 0 keeps an earlier
        // ExitBadInput from being lowered to 1.
        if (r.verdict != Verdict::Winnable && status == 0) status = ExitBroken;
    }
    return status;
}

// Generates with the default GeneratorOptions; only the range, seed, folder and thread count come
// from the command line.
int GenerateCommand(const Args& args) {
    int greedyLosses = 0, onTarget = 0;
    // Progress goes to stderr, and only when that is a terminal, so redirected logs stay free of
    // it and stdout carries just the results.
    ProgressBar bar(isatty(STDERR_FILENO) ? &std::cerr : nullptr, args.count);
    // Captures the counters by reference and changes them without a lock, which holds because
    // GenerateSet calls it from one thread at a time.
    auto onLevel = [&](const GeneratedLevel& g) {
        greedyLosses += !g.greedyWins;
        // Compares the win rate measured while choosing the level, hence "when chosen" in the
        // summary. A target of 0.60 and a rate of 0.57 are 0.03 apart and count if Tolerance is at
        // least that.
        onTarget += std::abs(g.winRate - g.target) <= DifficultyCurve::Tolerance;
        bar.Step();
    };
    GeneratorOptions options;
    std::string error;
    if (!GenerateSet(args.first, args.count, static_cast<uint64_t>(args.seed), args.out,
                     args.threads, options, onLevel, &error)) {
        std::cerr << "tangle-levels: " << error << "\n";
        return ExitBroken;
    }
    std::printf("generated %d levels into %s (seed %lld); %d within %.2f of the target win rate "
                "when chosen; the greedy player loses %d\n",
                args.count, args.out.c_str(), args.seed, onTarget, DifficultyCurve::Tolerance,
                greedyLosses);
    return 0;
}

// Writes one object per line so that output can be read line by line. The values are numbers and
// booleans only, so nothing needs escaping.
void PrintDifficulty(const LevelDifficulty& d) {
    std::printf("{\"index\":%d,\"win_rate\":%.6g,\"greedy_wins\":%s,\"random_win_rate\":%.6g,"
                "\"moves\":%.2f,\"runs\":%d,\"out_of_moves\":%d}\n",
                d.index, d.WinRate(), d.greedyWins ? "true" : "false", d.RandomWinRate(), d.moves,
                d.runs, d.outOfMoves);
}

// Shows at most 20 indexes: 25 of them give the first 20 followed by " ...", exactly 20 give no
// dots, and none gives an empty string.
std::string IndexList(const std::vector<int>& indexes) {
    constexpr size_t Shown = 20;
    std::string out;
    for (size_t i = 0; i < std::min(indexes.size(), Shown); ++i)
        out += (i ? " " : "") + std::to_string(indexes[i]);
    if (indexes.size() > Shown) out += " ...";
    return out;
}

std::string LevelCount(size_t n) {
    return std::to_string(n) + (n == 1 ? " level" : " levels");
}

void PrintCalibration(const Calibration& c, const std::string& exportPath,
                      const CalibrationOptions& options, double seconds) {
    std::printf("calibrated against %s: %s used (%lld won or failed attempts, at least %lld a "
                "level)\n",
                exportPath.c_str(), LevelCount(c.levels.size()).c_str(), c.attempts,
                options.minAttempts);
    if (!c.fewAttempts.empty())
        std::printf("left out, fewer than %lld attempts: %s (%s)\n", options.minAttempts,
                    LevelCount(c.fewAttempts.size()).c_str(), IndexList(c.fewAttempts).c_str());
    if (!c.notInSet.empty())
        std::printf("left out, not in the level set: %s (%s)\n",
                    LevelCount(c.notInSet.size()).c_str(), IndexList(c.notInSet).c_str());
    std::printf("%d mistake rates tried, %d games per level and rate, seed %llu, %.1f s\n\n",
                c.ratesTried, options.runs, static_cast<unsigned long long>(options.seed), seconds);
    std::printf("        mistake rate  error (RMSE by attempts)\n");
    std::printf("before  %12.4f  %.4f\n", c.rateBefore, c.errorBefore);
    std::printf("after   %12.4f  %.4f\n", c.rateAfter, c.errorAfter);
    // The empty string printed with %12s fills the rate column, keeping this error lined up with
    // the two above.
    std::printf("luck    %12s  %.4f  what %d model games and the real attempts leave alone\n\n", "",
                c.errorFromLuck, options.runs);
    std::printf("index  attempts  real    before  after\n");
    for (const CalibratedLevel& l : c.levels)
        std::printf("%5d  %8lld  %.4f  %.4f  %.4f\n", l.index, l.attempts, l.real, l.before,
                    l.after);
}

// `levels` and `indexes` run in parallel: indexes[i] is the index levels[i] is played as.
int CalibrateCommand(const Args& args, const std::vector<LevelData>& levels,
                     const std::vector<int>& indexes) {
    std::string error;
    std::vector<PlayedLevel> played;
    if (!LoadPlayExport(*args.calibrate, played, &error)) return Fail(error);
    // Takes the minimum attempts and fit runs from the calibration options, then the traits, seed
    // and threads from the difficulty ones, so --mistake-rate, --seed and --threads apply here
    // too. This must be finished before RatesToTry reads the options to size the bar.
    CalibrationOptions options = args.calibration;
    options.traits = args.difficulty.traits;
    options.seed = static_cast<uint64_t>(args.difficultySeed);
    options.threads = args.difficultyThreads;
    ProgressBar bar(isatty(STDERR_FILENO) ? &std::cerr : nullptr, RatesToTry(options));
    // A steady clock keeps the printed duration right if the system time changes during the run.
    const auto start = std::chrono::steady_clock::now();
    Calibration c = CalibrateMistakeRate(levels, indexes, played, options, [&] { bar.Step(); });
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // With no level left there is nothing to fit, so this fails with a hint in place of printing
    // an empty table.
    if (c.levels.empty())
        return Fail(*args.calibrate + ": no level of the set has " +
                    std::to_string(options.minAttempts) +
                    " won or failed attempts or more (--min-attempts lowers the bar)");
    PrintCalibration(c, *args.calibrate, options, took.count());
    return 0;
}

// Takes its arguments by value because it writes the parsed seed into them. File i keeps its place
// throughout: named[i], levels[i], texts[i], indexes[i] and measured[i] all belong together.
int DifficultyCommand(Args args) {
    if (args.calibrate && (args.table || args.chart))
        return Fail("--calibrate measures no table or chart; give it without --table and "
                    "--chart");
    std::vector<std::pair<std::string, int>> named;
    std::string error;
    if (!LevelsNamed(args, named, error)) return Fail(error);
    if (named.empty()) return Fail(args.targets[0] + ": no .json level files");
    std::vector<LevelData> levels(named.size());
    std::vector<std::string> texts(named.size());
    std::vector<int> indexes;
    for (size_t i = 0; i < named.size(); ++i) {
        // Each file is read twice, once parsed for playing and once as raw text for its table row.
        // Unlike solve, the first file that can't be loaded ends the command.
        if (!LoadLevelFile(named[i].first, levels[i], &error) ||
            !ReadTextFile(named[i].first, texts[i]))
            return Fail(error);
        indexes.push_back(named[i].second);
    }
    args.difficulty.seed = static_cast<uint64_t>(args.difficultySeed);
    if (args.calibrate) return CalibrateCommand(args, levels, indexes);
    ProgressBar bar(isatty(STDERR_FILENO) ? &std::cerr : nullptr, static_cast<int>(levels.size()));
    std::vector<LevelDifficulty> measured =
        MeasureDifficulties(levels, indexes, args.difficulty, args.difficultyThreads,
                            [&](const LevelDifficulty&) { bar.Step(); });
    std::vector<DifficultyRow> rows;
    for (size_t i = 0; i < measured.size(); ++i) {
        // Printing waits until all levels are measured, so the lines come out in file order
        // whatever order the threads finish in.
        PrintDifficulty(measured[i]);
        rows.push_back(MakeDifficultyRow(measured[i], named[i].first, texts[i]));
        // Goes to stderr so that stdout holds nothing but JSON lines.
        if (measured[i].outOfMoves > 0)
            std::fprintf(stderr,
                         "tangle-levels: %s: %d of %d games ran out of moves (counted lost)\n",
                         named[i].first.c_str(), measured[i].outOfMoves, measured[i].runs);
    }
    // The JSON is already out by now, so a table that can't be saved loses only the files; the
    // chart is then not attempted.
    if (args.table && !SaveDifficultyTable(*args.table, rows, &error)) {
        std::cerr << "tangle-levels: " << error << "\n";
        return ExitBroken;
    }
    if (args.chart && !RenderDifficultyChart(rows).SavePng(*args.chart, &error)) {
        std::cerr << "tangle-levels: " << error << "\n";
        return ExitBroken;
    }
    return 0;
}

int RenderCommand(const Args& args) {
    std::string error;
    LevelData level;
    if (!LoadLevelFile(args.targets[0], level, &error)) return Fail(error);
    PreviewOptions options;
    options.levelIndex = args.levelIndex;
    // An unreadable level exits with 2 above, a picture that can't be written with 1 here.
    if (!RenderPreview(level, options).SavePng(args.out, &error)) {
        std::cerr << "tangle-levels: " << error << "\n";
        return ExitBroken;
    }
    return 0;
}

int CheckCommand(const Args& args) {
    CheckOptions options;
    options.limits = args.limits;
    options.threads = args.threads;
    std::string error;
    std::vector<std::string> files = ListLevelFiles(args.targets[0], &error);
    if (!error.empty()) return Fail(error);
    // Without this an empty or mistyped folder would pass the check with status 0.
    if (files.empty()) return Fail(args.targets[0] + ": no .json level files");
    std::vector<LevelReport> reports =
        CheckLevels(files, options, isatty(STDERR_FILENO) ? &std::cerr : nullptr);
    // Printed before the chart is drawn, so the summary appears even if the picture can't be
    // saved.
    PrintSummary(reports, std::cout);
    if (args.chart && !RenderCurveChart(reports).SavePng(*args.chart, &error)) {
        std::cerr << "tangle-levels: " << error << "\n";
        return ExitBroken;
    }
    bool unreadable = false, broken = false;
    for (const LevelReport& r : reports) {
        broken |= r.Broken();
        unreadable |= r.unreadable;
    }
    if (args.table) {
        std::vector<DifficultyRow> rows;
        // An unreadable table returns 2 at once, whatever the levels themselves showed.
        if (!LoadDifficultyTable(*args.table, rows, &error)) {
            std::cerr << "tangle-levels: " << error << "\n";
            return ExitBadInput;
        }
        std::vector<std::string> faults = CompareDifficultyTable(rows, reports);
        for (const std::string& fault : faults)
            std::cout << "TABLE " << *args.table << ": " << fault << "\n";
        // A table that disagrees with the files fails the check just as a broken level does.
        broken |= !faults.empty();
        // For information only: the distance from the curve doesn't change the exit status.
        PrintCurveFit(FitToCurve(rows), std::cout);
    }
    // Bad input outranks broken levels: a set with one unreadable and one unwinnable level exits
    // with 2, as solve does.
    return unreadable ? ExitBadInput : broken ? ExitBroken : 0;
}

} // namespace

int main(int argc, char** argv) {
    // Declared before the command line, whose options write into it while parsing.
    Args args;
    base::cli::CommandLine line = LevelsCommandLine(args);
    base::cli::ParsedLine parsed;
    // A returned value means the run ends here with that status, before any command starts.
    if (auto exit = line.ParseMain(argc, argv, parsed, std::cout, std::cerr)) return *exit;
    if (parsed.command == "solve") return SolveCommand(args);
    if (parsed.command == "generate") return GenerateCommand(args);
    if (parsed.command == "render") return RenderCommand(args);
    if (parsed.command == "difficulty") return DifficultyCommand(args);
    // Whatever isn't matched above runs as check, so a new command needs its test before this
    // line.
    return CheckCommand(args);
}
