// tangle-bench-summary GOALS_JSON RESULTS_DIR: one table of figure, goal, measured and verdict,
// from the JSON files (RESULTS_DIR/PROGRAM.json) the benchmark programs wrote. Misses are
// marked FAIL in the table; the exit status is non-zero only when the goals or a result file
// cannot be read.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "GoalTable.h"

using namespace tangle::benchsummary;

namespace {

// Both failures leave as a runtime_error that carries the path, since a parse error alone says
// where in the text it stopped but not in which file. main prints the message and returns 1.
nlohmann::json ReadJson(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path.string());
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(path.string() + ": " + e.what());
    }
}

const char* VerdictText(Verdict v) {
    switch (v) {
    case Verdict::Pass:
        return "pass";
    case Verdict::Fail:
        return "FAIL";
    case Verdict::NotRun:
        return "-";
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return "?";
}

// The first row is the header and must exist. No later row may have more cells than it, because
// widths gets one entry per header cell and is indexed without a check. Widths count bytes: in a
// column whose longest cell is "<= 16.7 ms" (10), the header "goal" (4) gets six spaces of
// padding.
void PrintTable(const std::vector<std::vector<std::string>>& cells) {
    std::vector<size_t> widths(cells.front().size(), 0);
    for (const auto& row : cells)
        for (size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());
    auto line = [&](const std::vector<std::string>& row) {
        std::cout << "|";
        for (size_t c = 0; c < row.size(); ++c)
            std::cout << " " << row[c] << std::string(widths[c] - row[c].size(), ' ') << " |";
        std::cout << "\n";
    };
    line(cells.front());
    // The dashes fill each column's full width, so line() adds no padding to them.
    std::vector<std::string> rule;
    for (size_t w : widths)
        rule.push_back(std::string(w, '-'));
    line(rule);
    for (size_t r = 1; r < cells.size(); ++r)
        line(cells[r]);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tangle-bench-summary GOALS_JSON RESULTS_DIR\n";
        return 2;
    }
    try {
        std::vector<Goal> goals = ParseGoals(ReadJson(argv[1]));
        std::map<std::string, ProgramResults> results;
        for (const Goal& goal : goals) {
            std::filesystem::path file = std::filesystem::path(argv[2]) / (goal.program + ".json");
            // A program whose benchmarks the filter left out writes an empty file.
            std::error_code ec;
            // Goals may share a program, whose file is then read once. On a missing file file_size
            // sets ec, so it is skipped like an empty one; a file with broken JSON still throws.
            if (results.count(goal.program) || std::filesystem::file_size(file, ec) == 0 || ec)
                continue;
            // Without a "benchmarks" key the list is empty, and Find then reports "not run".
            results[goal.program].benchmarks =
                ReadJson(file).value("benchmarks", nlohmann::json::array());
        }
        std::vector<std::vector<std::string>> cells = {{"figure", "goal", "measured", "verdict"}};
        int failed = 0;
        for (const Goal& goal : goals) {
            auto it = results.find(goal.program);
            // A program that was skipped above has no map entry, and the null pointer makes its
            // row "not run".
            Row row = Evaluate(goal, it == results.end() ? nullptr : &it->second);
            std::string measured =
                row.measured ? Number(*row.measured) + (goal.unit.empty() ? "" : " " + goal.unit)
                             : row.note;
            // Goals that were not run stay out of this count, though they are part of the total
            // printed at the end.
            if (row.verdict == Verdict::Fail) ++failed;
            cells.push_back({goal.figure, GoalText(goal), measured, VerdictText(row.verdict)});
        }
        std::cout << "\n== figures against their goals\n";
        PrintTable(cells);
        std::cout << failed << " of " << goals.size() << " figures miss their goal\n";
    } catch (const std::exception& e) {
        std::cerr << "tangle-bench-summary: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
