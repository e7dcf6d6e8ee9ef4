// Reads every #include of the source tree and reports each one that reaches a layer its file
// may not see (LayerTable.h), with the file and line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tangle::layering {

struct Violation {
    std::string file; // relative to the root, '/'-separated
    int line = 0;     // 0 when the file itself is out of place
    std::string what;
};

// "file:line: what", the form compilers use, so editors jump to it.
std::string Describe(const Violation& v);

struct Report {
    int files = 0;
    int includes = 0;
    std::vector<Violation> violations;
};

// Every source file under the root's src/, server/, tools/, tests/ and bench/.
Report CheckTree(const std::filesystem::path& root);

} // namespace tangle::layering
