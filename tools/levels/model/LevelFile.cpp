/*
 * Moves levels between disk, text and records. Loading reads the file, drops the version prefix
 * and parses the rest; saving writes the records as one line of JSON. Failures come back as false
 * with a message, to which the file functions add the path.
 */
#include "levels/model/LevelFile.h"

#include "base/TextFile.h"
#include "base/json/RecordWriter.h"
#include "levelformat/LevelTextRules.h"

#include <cstdio>
#include <fstream>
#include <optional>

namespace tangle::levels {
bool ParseLevel(const std::string& text, LevelData& out, std::string* error) {
    std::string body = LevelData::StripVersionPrefix(text);
    bool blank = body.find_first_not_of(" \t\r\n") == std::string::npos;
    if (blank) {
        if (error) *error = text.empty() ? "the level text is empty" : "no level after the prefix";
        return false;
    }
    std::optional<LevelData> level = LevelData::Parse(body, error);
    if (!level) return false;
    // Assigned only after a full parse, so a failure leaves the caller's level as it was.
    out = std::move(*level);
    return true;
}

bool ReadTextFile(const std::string& path, std::string& text, std::string* why) {
    auto read = base::ReadTextFile(path, MaxTextFileBytes, why);
    text = read.value_or(std::string());
    return read.has_value();
}

bool LoadLevelFile(const std::string& path, LevelData& out, std::string* error) {
    std::string text, why;
    if (!ReadTextFile(path, text, &why)) {
        if (error) *error = path + ": " + why;
        return false;
    }
    std::string fault;
    if (!ParseLevel(text, out, &fault)) {
        if (error) *error = path + ": " + fault;
        return false;
    }
    return true;
}

std::string WriteLevel(const LevelData& level) {
    return base::json::WriteValue<LevelTextRules>(level).dump();
}

bool SaveLevelFile(const std::string& path, const LevelData& level, std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << WriteLevel(level) << '\n';
    // Closing flushes the buffer, so a late write error still shows in the test below.
    out.close();
    if (!out) {
        if (error) *error = path + ": cannot write the file";
        return false;
    }
    return true;
}

std::string LevelFileName(int index) {
    // Three digits are a minimum: 7 gives level_007.json and 1000 gives level_1000.json, which
    // sorts by name before level_999.json.
    char name[32];
    std::snprintf(name, sizeof name, "level_%03d.json", index);
    return name;
}

} // namespace tangle::levels
