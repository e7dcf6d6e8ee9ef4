// Goals of the benchmark figures, and their check against Google Benchmark's JSON output.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tangle::benchsummary {

struct Goal {
    std::string figure;
    std::string program;   // the bench_* program whose JSON holds the figure
    std::string benchmark; // a benchmark name, or its prefix before "/"
    std::string over;      // when set, the figure is benchmark's value over this one's
    std::string value;     // "real_time" or a counter's name
    std::string unit;      // the unit real_time is shown in: ns, us, ms or s
    std::optional<double> atMost, atLeast;
};

enum class Verdict { Pass, Fail, NotRun };

struct Row {
    const Goal* goal = nullptr;
    Verdict verdict = Verdict::NotRun;
    std::optional<double> measured;
    std::string note; // why there is no figure (an error, not run)
};

// The goals of a goals file; throws on a malformed one, naming the entry.
std::vector<Goal> ParseGoals(const nlohmann::json& file);

// One program's JSON output. The median of repetitions counts when there are several.
struct ProgramResults {
    nlohmann::json benchmarks = nlohmann::json::array();
};

Row Evaluate(const Goal& goal, const ProgramResults* results);

// A figure with three significant digits, whole numbers from 100 up.
std::string Number(double v);

std::string GoalText(const Goal& goal);

} // namespace tangle::benchsummary
