/*
 * Turns the text of a levels export into one entry per level with its wins and fails.
 * ParsePlayExport picks the JSON or CSV parser by the first character that is not blank. Both
 * parsers walk the Fields table, check each value against its bound and hand the row to AddOnce,
 * which refuses a repeated level. They describe a fault by its place only; ParsePlayExport adds
 * the export's name and clears the rows, so its caller never gets part of an export.
 */
#include "levels/check/PlayExport.h"

#include "base/CsvLine.h"
#include "levels/model/LevelFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <sstream>

namespace tangle::levels {
namespace {

// Bounds that keep a damaged file from passing: no level set is larger, and no server counts
// more attempts of one level.
constexpr long long MaxLevel = 9999;
constexpr long long MaxCount = 1'000'000'000'000LL;

// The fields read, with the largest value each may take.
struct Field {
    const char* name;
    long long max;
};
// The order is fixed by FromValues, which takes the level, wins and fails by position. The bounds
// also let the level fit an int and the sum of wins and fails fit a long long.
constexpr Field Fields[] = {{"level", MaxLevel}, {"wins", MaxCount}, {"fails", MaxCount}};

// Long text is cut to 40 characters so that a damaged field cannot flood the error line.
std::string Quoted(const std::string& text) {
    std::string shown = text.size() > 40 ? text.substr(0, 40) + "..." : text;
    return "\"" + shown + "\"";
}

std::string Expected(const Field& f, const std::string& got) {
    return std::string(f.name) + ": expected a whole number from 0 to " + std::to_string(f.max) +
           ", got " + got;
}

PlayedLevel FromValues(const long long (&v)[3]) {
    return PlayedLevel{static_cast<int>(v[0]), v[1], v[2]};
}

// Each level once: a second row of a level means the file was put together by hand or twice.
bool AddOnce(PlayedLevel row, const std::string& where, std::map<int, std::string>& seen,
             std::vector<PlayedLevel>& out, std::string& why) {
    auto [it, fresh] = seen.emplace(row.level, where);
    if (!fresh) {
        why = where + ": level " + std::to_string(row.level) + " appears again (first " +
              it->second + ")";
        return false;
    }
    out.push_back(row);
    return true;
}

bool ParseCsv(std::string_view text, std::vector<PlayedLevel>& out, std::string& why) {
    std::istringstream in{std::string(text)};
    std::string line;
    std::getline(in, line);
    // getline leaves the carriage return of a Windows line end in place; it would stick to the
    // last column's name and the search below would miss it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> header = base::SplitCsvLine(line);
    size_t column[3];
    for (int f = 0; f < 3; ++f) {
        auto at = std::find(header.begin(), header.end(), Fields[f].name);
        if (at == header.end()) {
            why = "line 1: the header has no column \"" + std::string(Fields[f].name) +
                  "\" (expected the levels export's header, level,starts,wins,fails,...)";
            return false;
        }
        // Columns are found by name, so their order and any extra ones do not matter:
        // level,starts,wins,fails gives 0, 2 and 3.
        column[f] = static_cast<size_t>(at - header.begin());
    }
    std::map<int, std::string> seen;
    for (int number = 2; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const std::string where = "line " + std::to_string(number);
        std::vector<std::string> fields = base::SplitCsvLine(line);
        // A row as long as the header keeps the column positions looked up below in range.
        if (fields.size() != header.size()) {
            why = where + ": expected " + std::to_string(header.size()) + " fields, got " +
                  std::to_string(fields.size());
            return false;
        }
        long long v[3];
        for (int f = 0; f < 3; ++f) {
            if (!base::ParseCsvNumber(fields[column[f]], v[f]) || v[f] < 0 ||
                v[f] > Fields[f].max) {
                why = where + ": " + Expected(Fields[f], Quoted(fields[column[f]]));
                return false;
            }
        }
        if (!AddOnce(FromValues(v), where, seen, out, why)) return false;
    }
    return true;
}

int LineOf(std::string_view text, size_t byte) {
    byte = std::min(byte, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + byte, '\n'));
}

bool ParseJson(std::string_view text, std::vector<PlayedLevel>& out, std::string& why) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The library counts the error's byte from 1, with 0 for no position, while LineOf counts
        // from 0.
        why = "line " + std::to_string(LineOf(text, e.byte ? e.byte - 1 : 0)) + ": not valid JSON";
        return false;
    }
    if (!doc.is_array()) {
        why = "expected a JSON array of levels";
        return false;
    }
    std::map<int, std::string> seen;
    for (size_t i = 0; i < doc.size(); ++i) {
        const std::string where = "[" + std::to_string(i) + "]";
        const nlohmann::json& row = doc[i];
        if (!row.is_object()) {
            why = where + ": expected an object";
            return false;
        }
        long long v[3];
        for (int f = 0; f < 3; ++f) {
            auto it = row.find(Fields[f].name);
            // Fractions, 3.0 and numbers in quotes are not integers here. They and a missing field
            // become -1, which the range check below turns into the error.
            const bool whole = it != row.end() && it->is_number_integer();
            v[f] = whole ? it->get<long long>() : -1;
            if (v[f] < 0 || v[f] > Fields[f].max) {
                why = where + "." +
                      Expected(Fields[f], it == row.end() ? std::string("nothing") : it->dump());
                return false;
            }
        }
        if (!AddOnce(FromValues(v), where, seen, out, why)) return false;
    }
    return true;
}

} // namespace

bool ParsePlayExport(std::string_view text, const std::string& name, std::vector<PlayedLevel>& out,
                     std::string* error) {
    out.clear();
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        if (error) *error = name + ": empty; expected the levels export (CSV or JSON)";
        return false;
    }
    std::string why;
    // An opening brace also goes to the JSON parser, so a single object is told that an array was
    // expected rather than that a CSV column is missing.
    const bool json = text[first] == '[' || text[first] == '{';
    if (json ? ParseJson(text, out, why) : ParseCsv(text, out, why)) return true;
    // The parser may have added good rows before it reached the bad one.
    out.clear();
    if (error) *error = name + ": " + why;
    return false;
}

bool LoadPlayExport(const std::string& path, std::vector<PlayedLevel>& out, std::string* error) {
    std::string text, why;
    if (!ReadTextFile(path, text, &why)) {
        if (error) *error = path + ": cannot read the export" + (why.empty() ? "" : ": " + why);
        return false;
    }
    return ParsePlayExport(text, path, out, error);
}

} // namespace tangle::levels
