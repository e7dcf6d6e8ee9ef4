#include "app/LevelChoice.h"

#include <fstream>
#include <sstream>

#include "app/Scenes.h"

namespace tangle {

namespace {

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::optional<ChosenLevel> ChooseLevel(const std::optional<std::string>& file, int index,
                                       std::string& error) {
    if (index < 0 || index > MaxLevelIndex) {
        error = "level index " + std::to_string(index) + " is outside 0 to " +
                std::to_string(MaxLevelIndex);
        return std::nullopt;
    }
    ChosenLevel chosen;
    chosen.levels = ShippedLevels();
    std::string text;
    if (file) {
        auto read = ReadFile(*file);
        if (!read) {
            error = "cannot read level file '" + *file + "'";
            return std::nullopt;
        }
        text = std::move(*read);
        if (chosen.levels.size() <= size_t(index)) chosen.levels.resize(size_t(index) + 1);
        chosen.levels[size_t(index)] = LevelFile::FromText(text);
    } else if (size_t(index) < chosen.levels.size()) {
        text = chosen.levels[size_t(index)].Text();
    } else {
        error = "there is no shipped level " + std::to_string(index) + " (the set has " +
                std::to_string(chosen.levels.size()) + " levels)";
        return std::nullopt;
    }
    auto level = LevelData::Parse(LevelData::StripVersionPrefix(text));
    if (text.empty() || !level) {
        error = (file ? "'" + *file + "'" : "level " + std::to_string(index)) +
                " is not a level file that parses";
        return std::nullopt;
    }
    chosen.level = std::move(*level);
    return chosen;
}

} // namespace tangle
