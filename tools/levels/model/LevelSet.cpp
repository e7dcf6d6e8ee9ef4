/*
 * Lists the .json files of one folder without entering subfolders; a folder that can't be opened
 * sets *error and gives an empty list.
 */
#include "levels/model/LevelSet.h"

#include <algorithm>
#include <filesystem>

namespace tangle::levels {

std::vector<std::string> ListLevelFiles(const std::string& dir, std::string* error) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) {
        if (error) *error = dir + ": cannot read the folder: " + ec.message();
        return files;
    }
    for (const fs::directory_entry& e : it)
        if (e.is_regular_file() && e.path().extension() == ".json")
            files.push_back(e.path().string());
    // Directory iteration has no specified order, so sorting makes the indices repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace tangle::levels
