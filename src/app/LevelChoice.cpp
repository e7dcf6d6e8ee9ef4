#include "app/LevelChoice.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Scenes.h"
#include "game/board/level/LevelLimits.h"

namespace tangle {

namespace {

// The file's text; a file larger than any level may be is refused before it is read.
std::optional<std::string> ReadFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read level file '" + path + "'";
        return std::nullopt;
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > LevelLimits::MaxTextBytes) {
        error = path + ": the text is " + std::to_string(size) + " bytes, more than the limit of " +
                std::to_string(LevelLimits::MaxTextBytes);
        return std::nullopt;
    }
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
        auto read = ReadFile(*file, error);
        if (!read) return std::nullopt;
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
    std::string fault;
    auto level = LevelData::Load(text, &fault);
    if (!level) {
        error = (file ? *file : "shipped level " + std::to_string(index)) + ": " + fault;
        return std::nullopt;
    }
    chosen.level = std::move(*level);
    return chosen;
}

} // namespace tangle
