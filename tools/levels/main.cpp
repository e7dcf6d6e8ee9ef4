// tangle-levels: solve, generate, render and check level files.
#include "levels/check/Checker.h"
#include "levels/generator/Generator.h"
#include "levels/model/LevelFile.h"
#include "levels/model/LevelSet.h"
#include "levels/model/LevelValidator.h"
#include "levels/render/CurveChart.h"
#include "levels/render/PreviewRenderer.h"
#include "levels/solver/Solver.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace tangle::levels;

namespace {

constexpr int ExitBroken = 1;
constexpr int ExitBadInput = 2;

const char* Usage = R"(Usage: tangle-levels COMMAND [OPTIONS]

  solve FILE|DIR [--level-index N] [--time-limit S]
        Decide whether each level can be won without tools and print a winning tap
        sequence ("x,y x,y ..."). A single file is played as level index N (default 0);
        the files of a folder as their position in it (sorted by name).
  generate --count N --seed S --out DIR [--first K] [--threads T]
        Make levels K .. K+N-1 (default K = 0) as DIR/level_NNN.json. The same seed
        always makes the same levels.
  render FILE --out FILE.png [--level-index N]
        Draw a level: columns, containers and board.
  check DIR [--time-limit S] [--threads T] [--chart FILE.png]
        Parse, validate and solve every level of a set and print a summary table;
        --chart also draws the set's difficulty curve. Exits 1 when a level is broken.
  --help
        This text.

Exit status: 0 on success, 1 when a level is not winnable or broken, 2 on a bad level file
or bad arguments.
)";

struct Args {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
};

// Splits "--name value" pairs from positional arguments; names must be known.
bool ParseArgs(int argc, char** argv, int from, const std::vector<std::string>& known, Args& out,
               std::string* error) {
    for (int i = from; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--", 0) != 0) {
            out.positional.push_back(a);
            continue;
        }
        std::string name = a.substr(2);
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            *error = "unknown option " + a;
            return false;
        }
        if (i + 1 >= argc) {
            *error = "option " + a + " needs a value";
            return false;
        }
        out.options[name] = argv[++i];
    }
    return true;
}

std::optional<long long> Number(const Args& args, const std::string& name, std::string* error) {
    auto it = args.options.find(name);
    if (it == args.options.end()) return std::nullopt;
    char* end = nullptr;
    long long v = std::strtoll(it->second.c_str(), &end, 10);
    if (it->second.empty() || *end != '\0') {
        *error = "--" + name + " expects a whole number, got \"" + it->second + "\"";
        return std::nullopt;
    }
    return v;
}

int Fail(const std::string& message) {
    std::cerr << "tangle-levels: " << message << "\n";
    return ExitBadInput;
}

// Reads --name as a whole number; returns false with *error set when it is malformed.
bool ReadNumber(const Args& args, const std::string& name, long long& out, std::string* error) {
    std::string why;
    std::optional<long long> v = Number(args, name, &why);
    if (!why.empty()) {
        *error = why;
        return false;
    }
    if (v) out = *v;
    return true;
}

bool ReadSeconds(const Args& args, double& out, std::string* error) {
    auto it = args.options.find("time-limit");
    if (it == args.options.end()) return true;
    char* end = nullptr;
    out = std::strtod(it->second.c_str(), &end);
    if (it->second.empty() || *end != '\0' || out <= 0) {
        *error = "--time-limit expects a positive number of seconds, got \"" + it->second + "\"";
        return false;
    }
    return true;
}

int Solve(int argc, char** argv) {
    Args args;
    std::string error;
    if (!ParseArgs(argc, argv, 2, {"level-index", "time-limit"}, args, &error)) return Fail(error);
    if (args.positional.size() != 1) return Fail("solve needs one FILE or DIR");
    long long index = 0;
    SolveLimits limits;
    if (!ReadNumber(args, "level-index", index, &error) ||
        !ReadSeconds(args, limits.seconds, &error))
        return Fail(error);

    const std::string target = args.positional[0];
    std::vector<std::pair<std::string, int>> levels;
    if (std::filesystem::is_directory(target)) {
        std::vector<std::string> files = ListLevelFiles(target, &error);
        if (!error.empty()) return Fail(error);
        for (size_t i = 0; i < files.size(); ++i)
            levels.push_back({files[i], static_cast<int>(i)});
    } else {
        levels.push_back({target, static_cast<int>(index)});
    }

    int status = 0;
    for (const auto& [file, levelIndex] : levels) {
        LevelData level;
        if (!LoadLevelFile(file, level, &error)) {
            std::cerr << "tangle-levels: " << error << "\n";
            status = ExitBadInput;
            continue;
        }
        for (const std::string& fault : ValidateLevel(level))
            std::cerr << "tangle-levels: warning: " << file << ": " << fault << "\n";
        ModelOptions model;
        model.containers = ContainerCount(levelIndex);
        SolveResult r = Solve(level, model, limits);
        std::printf("%s (level index %d, %d containers): %s", file.c_str(), levelIndex,
                    model.containers, VerdictName(r.verdict));
        if (r.verdict == Verdict::Winnable)
            std::printf(" in %zu taps (%ld states, %.1f ms): %s\n", r.taps.size(), r.states,
                        r.seconds * 1000, FormatTaps(r.taps).c_str());
        else
            std::printf(": %s\n", r.reason.c_str());
        if (r.verdict != Verdict::Winnable && status == 0) status = ExitBroken;
    }
    return status;
}

int Generate(int argc, char** argv) {
    Args args;
    std::string error;
    if (!ParseArgs(argc, argv, 2, {"count", "seed", "out", "first", "threads"}, args, &error))
        return Fail(error);
    if (!args.positional.empty()) return Fail("generate takes no file names");
    long long count = -1, seed = -1, first = 0, threads = 1;
    if (!ReadNumber(args, "count", count, &error) || !ReadNumber(args, "seed", seed, &error) ||
        !ReadNumber(args, "first", first, &error) || !ReadNumber(args, "threads", threads, &error))
        return Fail(error);
    if (count < 1 || seed < 0 || !args.options.count("out"))
        return Fail("generate needs --count N (at least 1), --seed S (0 or more) and --out DIR");
    if (first < 0 || threads < 1) return Fail("--first must be 0 or more and --threads 1 or more");

    std::mutex lock;
    int done = 0, greedyLosses = 0;
    bool bar = isatty(STDERR_FILENO);
    auto onLevel = [&](const GeneratedLevel& g) {
        std::lock_guard<std::mutex> guard(lock);
        ++done;
        greedyLosses += !g.greedyWins;
        if (bar) std::fprintf(stderr, "\rgenerated %d/%lld", done, count);
    };
    GeneratorOptions options;
    bool ok =
        GenerateSet(static_cast<int>(first), static_cast<int>(count), static_cast<uint64_t>(seed),
                    args.options["out"], static_cast<int>(threads), options, onLevel, &error);
    if (bar) std::fprintf(stderr, "\n");
    if (!ok) {
        std::cerr << "tangle-levels: " << error << "\n";
        return ExitBroken;
    }
    std::printf("generated %d levels into %s (seed %lld); the greedy player loses %d\n", done,
                args.options["out"].c_str(), seed, greedyLosses);
    return 0;
}

int Render(int argc, char** argv) {
    Args args;
    std::string error;
    if (!ParseArgs(argc, argv, 2, {"out", "level-index"}, args, &error)) return Fail(error);
    if (args.positional.size() != 1 || !args.options.count("out"))
        return Fail("render needs FILE and --out FILE.png");
    long long index = 0;
    if (!ReadNumber(args, "level-index", index, &error)) return Fail(error);
    LevelData level;
    if (!LoadLevelFile(args.positional[0], level, &error)) return Fail(error);
    PreviewOptions options;
    options.levelIndex = static_cast<int>(index);
    if (!RenderPreview(level, options).SavePng(args.options["out"], &error)) {
        std::cerr << "tangle-levels: " << error << "\n";
        return ExitBroken;
    }
    return 0;
}

int Check(int argc, char** argv) {
    Args args;
    std::string error;
    if (!ParseArgs(argc, argv, 2, {"time-limit", "threads", "chart"}, args, &error))
        return Fail(error);
    if (args.positional.size() != 1) return Fail("check needs one DIR");
    CheckOptions options;
    long long threads = 1;
    if (!ReadSeconds(args, options.limits.seconds, &error) ||
        !ReadNumber(args, "threads", threads, &error))
        return Fail(error);
    options.threads = static_cast<int>(std::max(1LL, threads));
    std::vector<std::string> files = ListLevelFiles(args.positional[0], &error);
    if (!error.empty()) return Fail(error);
    if (files.empty()) return Fail(args.positional[0] + ": no .json level files");
    std::vector<LevelReport> reports =
        CheckLevels(files, options, isatty(STDERR_FILENO) ? &std::cerr : nullptr);
    PrintSummary(reports, std::cout);
    if (args.options.count("chart") &&
        !RenderCurveChart(reports).SavePng(args.options["chart"], &error)) {
        std::cerr << "tangle-levels: " << error << "\n";
        return ExitBroken;
    }
    bool unreadable = false, broken = false;
    for (const LevelReport& r : reports) {
        broken |= r.Broken();
        unreadable |= r.unreadable;
    }
    return unreadable ? ExitBadInput : broken ? ExitBroken : 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "solve") return Solve(argc, argv);
    if (cmd == "generate") return Generate(argc, argv);
    if (cmd == "render") return Render(argc, argv);
    if (cmd == "check") return Check(argc, argv);
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        std::cout << Usage;
        return 0;
    }
    std::cerr << (cmd.empty() ? "tangle-levels: missing command\n"
                              : "tangle-levels: unknown command '" + cmd + "'\n")
              << Usage;
    return ExitBadInput;
}
