// A folder of level files as a level set: the .json files sorted by name, each played as its
// position in that order.
#pragma once

#include <string>
#include <vector>

namespace tangle::levels {

// Sorted paths of the .json files directly in dir; empty with *error set when dir cannot
// be read.
std::vector<std::string> ListLevelFiles(const std::string& dir, std::string* error);

} // namespace tangle::levels
