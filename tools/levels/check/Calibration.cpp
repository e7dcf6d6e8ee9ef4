#include "levels/check/Calibration.h"

#include "base/CsvLine.h"
#include "base/TextFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <numeric>
#include <sstream>

namespace tangle::levels {

namespace {

constexpr double kHighestRate = 0.6;
constexpr int kGridSteps = 12;
constexpr int kRefinements = 8;

bool Accept(RealLevel level, int wins, int fails, std::vector<RealLevel>& levels) {
    level.attempts = wins + fails;
    if (level.attempts <= 0) return true; // a level nobody finished says nothing of its rate
    level.winRate = double(wins) / level.attempts;
    levels.push_back(level);
    return true;
}

bool ParseJson(const std::string& text, std::vector<RealLevel>& levels, std::string* error) {
    auto root = nlohmann::json::parse(text, nullptr, false);
    if (!root.is_array()) {
        if (error) *error = "a JSON export is an array of objects";
        return false;
    }
    for (size_t i = 0; i < root.size(); ++i) {
        const auto& e = root[i];
        auto whole = [&](const char* key) {
            return e.is_object() && e.contains(key) && e[key].is_number_integer() &&
                   e[key].get<int64_t>() >= 0 && e[key].get<int64_t>() <= 1'000'000'000;
        };
        if (!whole("level") || !whole("wins") || !whole("fails")) {
            if (error)
                *error = "entry " + std::to_string(i) +
                         " needs whole numbers level, wins "
                         "and fails";
            return false;
        }
        Accept(RealLevel{e["level"].get<int>()}, e["wins"].get<int>(), e["fails"].get<int>(),
               levels);
    }
    return true;
}

bool ParseCsv(const std::string& text, std::vector<RealLevel>& levels, std::string* error) {
    std::stringstream in(text);
    std::string line;
    std::getline(in, line);
    auto header = base::SplitCsvLine(line);
    auto column = [&](const char* name) {
        auto it = std::find(header.begin(), header.end(), name);
        return it == header.end() ? -1 : int(it - header.begin());
    };
    int levelAt = column("level"), winsAt = column("wins"), failsAt = column("fails");
    if (levelAt < 0 || winsAt < 0 || failsAt < 0) {
        if (error) *error = "line 1: the header needs the columns level, wins and fails";
        return false;
    }
    int lineNo = 1;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty()) continue;
        auto cells = base::SplitCsvLine(line);
        RealLevel level;
        int wins = 0, fails = 0;
        if (cells.size() != header.size() ||
            !base::ParseCsvNumber(cells[size_t(levelAt)], level.level) ||
            !base::ParseCsvNumber(cells[size_t(winsAt)], wins) ||
            !base::ParseCsvNumber(cells[size_t(failsAt)], fails) || level.level < 0 || wins < 0 ||
            fails < 0) {
            if (error)
                *error = "line " + std::to_string(lineNo) +
                         ": needs whole numbers in "
                         "level, wins and fails";
            return false;
        }
        Accept(level, wins, fails, levels);
    }
    return true;
}

CalibrationFit Fit(const std::vector<RealLevel>& real, double rate,
                   const std::vector<double>& model) {
    CalibrationFit fit;
    fit.mistakeRate = rate;
    fit.modelWinRates = model;
    double weighted = 0, weights = 0, absolute = 0;
    for (size_t i = 0; i < real.size(); ++i) {
        double d = model[i] - real[i].winRate;
        weighted += real[i].attempts * d * d;
        weights += real[i].attempts;
        absolute += std::fabs(d);
    }
    fit.weightedRmse = weights > 0 ? std::sqrt(weighted / weights) : 0;
    fit.meanError = real.empty() ? 0 : absolute / double(real.size());
    return fit;
}

} // namespace

bool ParseLevelExport(const std::string& text, std::vector<RealLevel>& levels, std::string* error) {
    levels.clear();
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && (text[first] == '[' || text[first] == '{'))
        return ParseJson(text, levels, error);
    return ParseCsv(text, levels, error);
}

bool LoadLevelExport(const std::string& path, std::vector<RealLevel>& levels, std::string* error) {
    std::string fault;
    auto text = base::ReadTextFile(path, 64 * 1024 * 1024, &fault);
    if (!text) {
        if (error) *error = path + ": " + fault;
        return false;
    }
    if (!ParseLevelExport(*text, levels, &fault)) {
        if (error) *error = path + ": " + fault;
        return false;
    }
    return true;
}

CalibrationResult CalibrateMistakeRate(const std::vector<RealLevel>& real, double startingRate,
                                       const WinRatesAt& winRatesAt) {
    CalibrationResult result;
    auto evaluate = [&](double rate) {
        ++result.evaluations;
        return Fit(real, rate, winRatesAt(rate));
    };
    result.before = evaluate(startingRate);
    CalibrationFit best = result.before;
    for (int step = 0; step <= kGridSteps; ++step) {
        CalibrationFit fit = evaluate(kHighestRate * step / kGridSteps);
        if (fit.weightedRmse < best.weightedRmse) best = fit;
    }
    // Golden-section search in the grid cells on either side of the best point.
    const double cell = kHighestRate / kGridSteps, golden = (std::sqrt(5.0) - 1) / 2;
    double low = std::max(0.0, best.mistakeRate - cell);
    double high = std::min(kHighestRate, best.mistakeRate + cell);
    CalibrationFit a = evaluate(high - golden * (high - low));
    CalibrationFit b = evaluate(low + golden * (high - low));
    for (int i = 0; i < kRefinements; ++i) {
        if (a.weightedRmse <= b.weightedRmse) {
            high = b.mistakeRate;
            b = a;
            a = evaluate(high - golden * (high - low));
        } else {
            low = a.mistakeRate;
            a = b;
            b = evaluate(low + golden * (high - low));
        }
    }
    for (const CalibrationFit* fit : {&a, &b})
        if (fit->weightedRmse < best.weightedRmse) best = *fit;
    result.after = best;
    return result;
}

void PrintCalibration(const CalibrationResult& r, const std::vector<RealLevel>& real,
                      std::ostream& out) {
    int attempts = std::accumulate(real.begin(), real.end(), 0,
                                   [](int sum, const RealLevel& l) { return sum + l.attempts; });
    char line[200];
    std::snprintf(line, sizeof line,
                  "calibration over %zu levels, %d real attempts (%d person-model evaluations)\n",
                  real.size(), attempts, r.evaluations);
    out << line;
    auto row = [&](const char* name, const CalibrationFit& fit) {
        std::snprintf(line, sizeof line,
                      "%-7s mistake_rate %.3f  weighted RMSE %.3f  mean |model - real| %.3f\n",
                      name, fit.mistakeRate, fit.weightedRmse, fit.meanError);
        out << line;
    };
    row("before", r.before);
    row("after", r.after);
    std::vector<size_t> order(real.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        return std::fabs(r.after.modelWinRates[x] - real[x].winRate) >
               std::fabs(r.after.modelWinRates[y] - real[y].winRate);
    });
    out << "furthest from real play after the fit (level: real, model before, model after):\n";
    for (size_t i = 0; i < order.size() && i < 10; ++i) {
        size_t k = order[i];
        std::snprintf(line, sizeof line, "  %d: %.2f (%d attempts), %.2f, %.2f\n",
                      real[k].level + 1, real[k].winRate, real[k].attempts,
                      r.before.modelWinRates[k], r.after.modelWinRates[k]);
        out << line;
    }
}

} // namespace tangle::levels
