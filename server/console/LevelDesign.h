// What a level set was designed to: per level, the curve's target win rate and the person
// model's measured one, read from the set's difficulty table (docs/levels/difficulty.csv,
// written by tangle-levels difficulty --table). The console shows real play beside it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tangle::server {

struct LevelDesignRow {
    int64_t level = 0;
    double target = 0;
    double modelWinRate = 0;
};

struct LevelDesign {
    std::vector<LevelDesignRow> rows; // by level, 0 … n-1

    // Real players' win rate further than this from the target makes a level stand out.
    static constexpr double kTolerance = 0.15;

    // Reads the table's columns index, target and win_rate; false and *error (naming the
    // file and line) when the file is missing or a row is malformed.
    static bool Load(const std::filesystem::path& file, LevelDesign& design, std::string* error);
    static bool Parse(const std::string& text, LevelDesign& design, std::string* error);
};

} // namespace tangle::server
