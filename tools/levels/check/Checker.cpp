/*
 * Runs each level file through loading, validation, the solver and the greedy player, then prints
 * totals over the results. CheckLevels spreads the files over threads; CheckOne fills one report,
 * stopping at the first stage that finds a fault, so later fields keep their defaults.
 * PrintSummary relies on that: a report with faults has no verdict, solve time or greedy result
 * worth reading, so it prints the faults instead and leaves the level out of the timings and the
 * greedy bands.
 */
#include "levels/check/Checker.h"
#include "levels/model/BlockKinds.h"

#include "levels/check/ProgressBar.h"
#include "levels/model/LevelValidator.h"
#include "levels/model/Parallel.h"
#include "levels/solver/GreedyPlayer.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace tangle::levels {
namespace {

LevelReport CheckOne(const std::string& file, int index, const CheckOptions& options) {
    LevelReport r;
    r.file = file;
    r.index = index;
    LevelData level;
    std::string error;
    // The rfind call with position 0 tests for a prefix. A leading "file: " is cut off, two
    // characters more than the name's length, so the BROKEN line does not show the name twice.
    if (!LoadLevelFile(file, level, &error)) {
        // The summary names the file itself.
        r.faults.push_back(error.rfind(file + ": ", 0) == 0 ? error.substr(file.size() + 2)
                                                            : error);
        r.unreadable = true;
        return r;
    }
    // Gathered before validation, so a level that parses but has faults still counts in the
    // mechanics and size tables.
    r.size = level.gridSize;
    r.mechanics = MechanicsOf(level);
    for (const BlindQueueColumn& c : level.blindQueues)
        for (const QueueItem& q : c.column)
            r.hiddenHolders |= q.isHidden;
    for (const BlockData& b : level.blocks)
        r.rolls += IsRoll(b);
    r.faults = ValidateLevel(level);
    // The solver and the greedy player run only on a level without faults; returning here leaves
    // the verdict Unknown.
    if (!r.faults.empty()) return r;
    ModelOptions model;
    model.containers = ContainerCount(index);
    SolveResult s = Solve(level, model, options.limits);
    r.verdict = s.verdict;
    r.reason = s.reason;
    r.states = s.states;
    r.seconds = s.seconds;
    r.greedyWins = PlayGreedy(level, model).Won();
    return r;
}

double Percent(int part, int whole) {
    return whole ? 100.0 * part / whole : 0;
}

} // namespace

std::vector<LevelReport> CheckLevels(const std::vector<std::string>& files,
                                     const CheckOptions& options, std::ostream* progress) {
    std::vector<LevelReport> reports(files.size());
    ProgressBar bar(progress, static_cast<int>(files.size()));
    // The reports are sized beforehand and each task writes only its own element, so they need no
    // lock and keep file order. A file's position also serves as its level index, which sets the
    // container count, so the list must be in level order.
    RunInParallel(static_cast<int>(files.size()), options.threads, [&](int i) {
        reports[i] = CheckOne(files[i], i, options);
        bar.Step();
    });
    return reports;
}

void PrintSummary(const std::vector<LevelReport>& reports, std::ostream& out) {
    char line[256];
    int broken = 0;
    for (const LevelReport& r : reports) {
        if (!r.Broken()) continue;
        ++broken;
        out << "BROKEN " << r.file << ": ";
        if (!r.faults.empty()) {
            for (size_t i = 0; i < r.faults.size(); ++i)
                out << (i ? "; " : "") << r.faults[i];
        } else {
            out << VerdictName(r.verdict) << " (" << r.reason << ")";
        }
        out << "\n";
    }

    out << "\nLevels: " << reports.size() << ", winnable: " << reports.size() - broken
        << ", broken: " << broken << "\n";

    out << "\nMechanic        levels   share\n";
    static const std::pair<unsigned, const char*> kinds[] = {{HiddenRolls, "hidden rolls"},
                                                             {FrozenRolls, "frozen rolls"},
                                                             {Pipes, "pipes"},
                                                             {KeysAndLocks, "keys and locks"},
                                                             {ConnectedPairs, "connected"}};
    int plain = 0, combined = 0, hiddenHolders = 0;
    for (const LevelReport& r : reports) {
        plain += r.mechanics == 0;
        hiddenHolders += r.hiddenHolders;
        // Each mechanic is one bit, so the bit count is the number of mechanics: 5 is hidden rolls
        // and pipes, which makes two.
        combined += __builtin_popcount(r.mechanics) >= 2;
    }
    const int n = static_cast<int>(reports.size());
    // A level counts once under each mechanic it has, so the shares can add up to more than 100%.
    for (const auto& [bit, name] : kinds) {
        int count = 0;
        for (const LevelReport& r : reports)
            count += (r.mechanics & bit) != 0;
        std::snprintf(line, sizeof line, "%-15s %6d  %5.1f%%\n", name, count, Percent(count, n));
        out << line;
    }
    std::snprintf(line, sizeof line, "%-15s %6d  %5.1f%%\n%-15s %6d  %5.1f%%\n%-15s %6d  %5.1f%%\n",
                  "hidden holders", hiddenHolders, Percent(hiddenHolders, n), "plain board", plain,
                  Percent(plain, n), "two or more", combined, Percent(combined, n));
    out << line;

    std::map<std::pair<int, int>, int> sizes;
    for (const LevelReport& r : reports)
        ++sizes[{r.size.x, r.size.y}];
    out << "\nBoard size   levels\n";
    for (const auto& [s, count] : sizes) {
        std::snprintf(line, sizeof line, "%2dx%-2d       %6d\n", s.first, s.second, count);
        out << line;
    }

    std::vector<double> times;
    // Levels with faults were never solved; their zero seconds would pull the median down.
    for (const LevelReport& r : reports)
        if (r.faults.empty()) times.push_back(r.seconds * 1000);
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        double sum = 0;
        for (double t : times)
            sum += t;
        // Both positions round down and stay inside the list: 20 levels give elements 10 and 18.
        std::snprintf(line, sizeof line,
                      "\nSolve time: median %.2f ms, 90th percentile %.2f ms, worst %.2f ms, "
                      "total %.2f s\n",
                      times[times.size() / 2], times[times.size() * 9 / 10], times.back(),
                      sum / 1000);
        out << line;
    }

    out << "\nLevels        count  greedy loses  share\n";
    const int bands[] = {0, 40, 100, 200, 400, 600, 840};
    // Counts indexes from `from` up to but not including `to`, so 0 and 40 print as 0-39. A band
    // without fault-free levels prints no row.
    auto band = [&](int from, int to) {
        int count = 0, lost = 0;
        for (const LevelReport& r : reports)
            if (r.index >= from && r.index < to && r.faults.empty()) {
                ++count;
                lost += !r.greedyWins;
            }
        if (count == 0) return;
        std::snprintf(line, sizeof line, "%3d-%-3d      %6d  %12d  %4.1f%%\n", from, to - 1, count,
                      lost, Percent(lost, count));
        out << line;
    };
    for (size_t i = 0; i + 1 < std::size(bands); ++i)
        band(bands[i], bands[i + 1]);
    // Levels past the last boundary get a band of their own; the row after it covers the whole
    // set.
    if (n > bands[std::size(bands) - 1]) band(bands[std::size(bands) - 1], n);
    band(0, std::max(n, 1));
}

} // namespace tangle::levels
