#include "game/board/level/LevelFile.h"

#include <algorithm>
#include <filesystem>
#include <regex>

#include "host/Resources.h"

namespace tangle {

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
    static const std::regex levelName(R"(level_\d{3}\.json)");
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(host::Resources::Root() / resourceFolder, ec)) {
        std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && std::regex_match(name, levelName)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::vector<LevelFile> files;
    files.reserve(names.size());
    for (const auto& name : names)
        files.push_back(FromResource(resourceFolder + "/" + name));
    return files;
}

std::string LevelFile::Text() const {
    if (resourcePath_.empty()) return text_;
    return host::Resources::LoadText(resourcePath_).value_or(std::string());
}

} // namespace tangle
