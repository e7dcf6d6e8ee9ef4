/*
 * Makes level entries from a path or a text, and turns an entry into checked records. Read strips
 * the prefix, parses, then runs CheckLevel; a failure at any step leaves the Reading without a
 * level. Copies of an entry point to one cache, so whichever is read first does the work for the
 * others.
 */
#include "game/board/level/LevelFile.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "host/Resources.h"
#include "levelformat/LevelCheck.h"
#include "levelformat/LevelLimits.h"

namespace tangle {

namespace {

// "level_", three digits, ".json": how the shipped levels are named.
bool IsLevelFileName(std::string_view name) {
    constexpr std::string_view prefix = "level_", suffix = ".json";
    // Exactly 6 + 3 + 5 = 14 characters, as in "level_007.json", so the three taken below are all
    // that lies between prefix and suffix.
    if (name.size() != prefix.size() + 3 + suffix.size()) return false;
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
    std::string_view digits = name.substr(prefix.size(), 3);
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

LevelFile LevelFile::FromResource(std::string resourcePath) {
    LevelFile file;
    file.resourcePath_ = std::move(resourcePath);
    return file;
}

LevelFile LevelFile::FromText(std::string text) {
    LevelFile file;
    file.text_ = std::move(text);
    return file;
}

std::vector<LevelFile> LevelFile::ListFolder(const std::string& resourceFolder) {
    std::vector<std::string> names;
    // With an error code passed, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(host::Resources::Root() / resourceFolder, ec)) {
        std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && IsLevelFileName(name)) names.push_back(name);
    }
    // Directory order is unspecified; with zero-padded digits, name order is number order.
    std::sort(names.begin(), names.end());
    std::vector<LevelFile> files;
    files.reserve(names.size());
    for (const auto& name : names)
        files.push_back(FromResource(resourceFolder + "/" + name));
    return files;
}

std::string LevelFile::Text(std::string* fault) const {
    if (fault) fault->clear();
    if (resourcePath_.empty()) return text_;
    return host::Resources::LoadText(resourcePath_, LevelLimits::MaxTextBytes, fault)
        .value_or(std::string());
}

const LevelFile::Reading& LevelFile::Read() const {
    // Concurrent first calls wait here until one has filled the reading, which is not changed
    // afterwards.
    std::call_once(cache_->once, [this] {
        Reading& r = cache_->reading;
        std::string text = Text(&r.readFault);
        r.empty = text.empty();
        r.text = LevelData::StripVersionPrefix(text);
        if (r.empty) return;
        r.level = LevelData::Parse(r.text, &r.fault);
        // Set before the check: a level that CheckLevel rejects has parsed true, no level, and the
        // reason in fault.
        r.parsed = r.level.has_value();
        if (!r.level) return;
        r.fault = CheckLevel(*r.level);
        if (!r.fault.empty()) r.level.reset();
    });
    return cache_->reading;
}

} // namespace tangle
