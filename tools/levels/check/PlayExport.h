// How real players fared on each level, read from the game server's levels export: CSV with a
// header line (its default) or a JSON array of objects with the same names. Only the level and
// its won and failed attempts are read; the other columns are the server's own figures.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tangle::levels {

struct PlayedLevel {
    int level = 0; // the level index, 0 for the first level
    long long wins = 0;
    long long fails = 0;
    long long Attempts() const { return wins + fails; }
    double WinRate() const { return Attempts() ? static_cast<double>(wins) / Attempts() : 0; }
};

// Reads an export's text; `name` is what errors call it. On a fault, `error` is one line that
// names the line (CSV) or the element (JSON) and the field, e.g.
// `export.csv: line 4: wins: expected a whole number from 0, got "x"`.
bool ParsePlayExport(std::string_view text, const std::string& name, std::vector<PlayedLevel>& out,
                     std::string* error);

bool LoadPlayExport(const std::string& path, std::vector<PlayedLevel>& out, std::string* error);

} // namespace tangle::levels
