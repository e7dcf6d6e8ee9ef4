/*
 * Turns the entries of a goals file into Goal records and judges each against a program's
 * benchmark results. Evaluate asks Find for the goal's value, and for a second one when the goal
 * is a ratio, then tests the figure against the bounds. Find answers with a value or with a note
 * saying why there is none, and Evaluate picks the verdict from that note. Number and GoalText
 * format the results for the table.
 */
#include "GoalTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace tangle::benchsummary {

namespace {

double SecondsPer(const std::string& unit) {
    static const std::map<std::string, double> units = {
        {"ns", 1e-9}, {"us", 1e-6}, {"ms", 1e-3}, {"s", 1.0}};
    auto it = units.find(unit);
    if (it == units.end()) throw std::runtime_error("unknown time unit \"" + unit + "\"");
    return it->second;
}

// The slash keeps longer names out: "BM_HitTest" matches "BM_HitTest/200" but not
// "BM_HitTestWide". rfind from position 0 can match only at the start, which makes it a prefix
// test.
bool NameMatches(const std::string& name, const std::string& wanted) {
    return name == wanted || name.rfind(wanted + "/", 0) == 0;
}

struct Lookup {
    std::optional<double> value;
    std::string note;
};

// The wanted value of one benchmark: the median aggregate when the program ran repetitions,
// else the median of its runs.
Lookup Find(const nlohmann::json& benchmarks, const std::string& name, const Goal& goal,
            bool asTime) {
    std::vector<double> runs;
    std::optional<double> median;
    for (const nlohmann::json& b : benchmarks) {
        // An aggregate's name ends in its kind, as in "BM_X/10_median", while run_name leaves that
        // off, so aggregates and plain runs match alike.
        if (!NameMatches(b.value("run_name", b.value("name", "")), name)) continue;
        // One failed run ends the search, even when other runs gave values.
        if (b.value("error_occurred", false))
            return {std::nullopt, "error: " + b.value("error_message", std::string("unknown"))};
        bool aggregate = b.value("run_type", "iteration") == "aggregate";
        if (aggregate && b.value("aggregate_name", "") != "median") continue;
        if (!b.contains(goal.value)) return {std::nullopt, "no \"" + goal.value + "\" reported"};
        double v = b[goal.value].get<double>();
        // Converts through seconds: 2500 reported in us for a goal in ms is 2500 * 1e-6 / 1e-3 =
        // 2.5.
        if (asTime) v *= SecondsPer(b.value("time_unit", "ns")) / SecondsPer(goal.unit);
        if (aggregate)
            median = v;
        else
            runs.push_back(v);
    }
    if (median) return {median, ""};
    if (runs.empty()) return {std::nullopt, "not run"};
    std::sort(runs.begin(), runs.end());
    // With an even count this is the upper of the two middle runs: 1, 2, 3, 4 gives index 2, the
    // value 3.
    return {runs[runs.size() / 2], ""};
}

} // namespace

std::vector<Goal> ParseGoals(const nlohmann::json& file) {
    std::vector<Goal> goals;
    for (const nlohmann::json& g : file.at("goals")) {
        Goal goal;
        goal.figure = g.value("figure", "");
        goal.program = g.value("program", "");
        goal.benchmark = g.value("benchmark", "");
        goal.over = g.value("over", "");
        goal.value = g.value("value", "real_time");
        goal.unit = g.value("unit", "");
        // The bounds are optionals so that a bound of 0 still counts as given.
        if (g.contains("at_most")) goal.atMost = g["at_most"].get<double>();
        if (g.contains("at_least")) goal.atLeast = g["at_least"].get<double>();
        if (goal.figure.empty() || goal.program.empty() || goal.benchmark.empty() ||
            (!goal.atMost && !goal.atLeast))
            throw std::runtime_error("goal \"" + goal.figure +
                                     "\" needs figure, program, benchmark and at_most or at_least");
        // Called only for its throw, so a bad unit stops the load. A ratio needs no unit, as
        // Evaluate compares its times in ns.
        if (goal.value == "real_time" && goal.over.empty()) SecondsPer(goal.unit);
        goals.push_back(std::move(goal));
    }
    return goals;
}

Row Evaluate(const Goal& goal, const ProgramResults* results) {
    Row row;
    // The row points at the caller's goal, which must outlive it.
    row.goal = &goal;
    if (!results) {
        row.note = "not run";
        return row;
    }
    // A ratio of two times compares them in the same unit, whatever each was reported in.
    bool asTime = goal.value == "real_time" || goal.value == "cpu_time";
    // Works on a copy, so the caller's goal keeps its unit. For a ratio, 2 us over 500 ns becomes
    // 2000 / 500 = 4.
    Goal timed = goal;
    if (!goal.over.empty()) timed.unit = "ns";
    Lookup top = Find(results->benchmarks, goal.benchmark, timed, asTime);
    if (!top.value) {
        row.note = top.note;
        // The text "not run" is the signal from Find; rewording it there alone would turn
        // benchmarks that never ran into failures.
        row.verdict = top.note == "not run" ? Verdict::NotRun : Verdict::Fail;
        return row;
    }
    double measured = *top.value;
    if (!goal.over.empty()) {
        Lookup bottom = Find(results->benchmarks, goal.over, timed, asTime);
        if (!bottom.value || *bottom.value <= 0) {
            row.note = bottom.value ? "zero divisor" : bottom.note;
            row.verdict = bottom.note == "not run" ? Verdict::NotRun : Verdict::Fail;
            return row;
        }
        measured /= *bottom.value;
    }
    row.measured = measured;
    // Both bounds are inclusive. Without the isfinite test an infinite value would meet an
    // at_least goal.
    bool pass = std::isfinite(measured) && (!goal.atMost || measured <= *goal.atMost) &&
                (!goal.atLeast || measured >= *goal.atLeast);
    row.verdict = pass ? Verdict::Pass : Verdict::Fail;
    return row;
}

// 16.667 gives "16.7" and 1234.6 gives "1235", where %.3g would switch to an exponent. The size
// test uses the absolute value, so negative numbers are formatted the same way.
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, std::fabs(v) >= 100 ? "%.0f" : "%.3g", v);
    return text;
}

std::string GoalText(const Goal& goal) {
    std::string text;
    if (goal.atMost) text += "<= " + Number(*goal.atMost);
    // With both bounds set the text reads like "<= 5, >= 2 ms": the unit comes once, at the end.
    if (goal.atLeast) text += std::string(text.empty() ? "" : ", ") + ">= " + Number(*goal.atLeast);
    if (!goal.unit.empty()) text += " " + goal.unit;
    return text;
}

} // namespace tangle::benchsummary
