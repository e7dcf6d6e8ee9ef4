// layering-check ROOT: prints every include of the tree at ROOT that crosses a layer the
// wrong way and fails when there is one (or when ROOT holds no sources at all).
#include <iostream>

#include "IncludeCheck.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: layering-check REPOSITORY_ROOT\n";
        return 2;
    }
    auto report = tangle::layering::CheckTree(argv[1]);
    for (const auto& v : report.violations)
        std::cout << tangle::layering::Describe(v) << "\n";
    std::cout << "layering: " << report.files << " files, " << report.includes << " includes, "
              << report.violations.size() << " wrong-way\n";
    if (report.files == 0) {
        std::cerr << "layering: no source files under " << argv[1] << "\n";
        return 1;
    }
    return report.violations.empty() ? 0 : 1;
}
