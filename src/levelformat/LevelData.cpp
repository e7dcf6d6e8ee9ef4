/*
 * Load strips the prefix, lets Parse read the records within LevelLimits, then applies CheckLevel;
 * Parse alone accepts levels that cannot be played.
 */
#include "levelformat/LevelData.h"

#include "levelformat/LevelCheck.h"
#include "levelformat/LevelLimits.h"
#include "levelformat/LevelTextRules.h"

namespace tangle {

Position BlockData::PipeFacing() const {
    const Position d = targetDirection;
    // Exactly one axis must be 1 or -1: (0, -1) is kept, while (0, 0), (1, 1) and (2, 0) all give
    // (0, 1).
    bool facing = (d.x == 0 && (d.y == 1 || d.y == -1)) || (d.y == 0 && (d.x == 1 || d.x == -1));
    return facing ? d : Position{0, 1};
}

std::optional<LevelData> LevelData::Parse(const std::string& text, std::string* error) {
    base::json::ReadLimits limits;
    limits.maxTextBytes = LevelLimits::MaxTextBytes;
    limits.maxDepth = LevelLimits::MaxDepth;
    limits.maxStringBytes = LevelLimits::MaxStringBytes;
    return ReadLevelText<LevelData>(text, error, limits);
}

std::optional<LevelData> LevelData::Load(const std::string& text, std::string* error) {
    auto level = Parse(StripVersionPrefix(text), error);
    if (!level) return std::nullopt;
    std::string fault = CheckLevel(*level);
    if (fault.empty()) return level;
    if (error) *error = std::move(fault);
    return std::nullopt;
}

std::string LevelData::StripVersionPrefix(const std::string& text) {
    const std::string prefix = VersionPrefix;
    // A text shorter than the prefix compares unequal and is returned whole. Only one prefix goes:
    // "1|1|{}" becomes "1|{}".
    if (text.compare(0, prefix.size(), prefix) == 0) return text.substr(prefix.size());
    return text;
}

} // namespace tangle
