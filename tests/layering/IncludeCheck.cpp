#include "IncludeCheck.h"

#include <algorithm>
#include <fstream>
#include <regex>

#include "LayerTable.h"

namespace tangle::layering {

namespace fs = std::filesystem;

namespace {

constexpr const char* ScannedFolders[] = {"src", "server", "tools", "tests", "bench"};

bool IsSource(const fs::path& p) {
    static const std::vector<std::string> extensions = {".h", ".hpp", ".cpp", ".cc", ".inl"};
    return std::find(extensions.begin(), extensions.end(), p.extension().string()) !=
           extensions.end();
}

std::string Relative(const fs::path& p, const fs::path& root) {
    return p.lexically_normal().lexically_relative(root).generic_string();
}

bool IsSdlHeader(const std::string& name) {
    return name.rfind("SDL2/", 0) == 0 || name == "SDL.h" || name.rfind("SDL_", 0) == 0;
}

// What an include reaches: a layer, the SDL headers, or nothing this check knows (the
// standard library and other outside libraries).
std::optional<std::string> Target(const fs::path& root, const fs::path& file, bool quoted,
                                  const std::string& name) {
    std::error_code ec;
    if (quoted) {
        fs::path beside = file.parent_path() / name;
        if (fs::exists(beside, ec)) return LayerOf(Relative(beside, root));
    }
    std::string first = name.substr(0, name.find('/'));
    if (first.size() < name.size()) {
        if (auto folder = FolderOfIncludeRoot(first))
            return LayerOf(*folder + name.substr(first.size()));
    }
    if (IsSdlHeader(name)) return std::string(SdlHeaders);
    // Test helpers are reached from the tests' own include folder.
    fs::path helper = root / "tests" / name;
    if (quoted && fs::exists(helper, ec)) return LayerOf(Relative(helper, root));
    return std::nullopt;
}

void CheckFile(const fs::path& root, const fs::path& file, Report& report) {
    std::string path = Relative(file, root);
    ++report.files;
    auto area = AreaOf(path);
    if (!area) {
        report.violations.push_back(
            {path, 0, "is in no folder of the layer table (tests/layering/LayerTable.cpp)"});
        return;
    }
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::ifstream in(file);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        std::smatch m;
        if (!std::regex_search(text, m, include)) continue;
        ++report.includes;
        bool quoted = m[1] == "\"";
        std::string name = m[2];
        auto target = Target(root, file, quoted, name);
        if (!target || *target == area->name) continue;
        const auto& allowed = area->mayInclude;
        if (std::find(allowed.begin(), allowed.end(), *target) != allowed.end()) continue;
        std::string spelled = quoted ? "\"" + name + "\"" : "<" + name + ">";
        report.violations.push_back(
            {path, line,
             "includes " + spelled + ": " + area->name + " may not include " + *target});
    }
}

} // namespace

std::string Describe(const Violation& v) {
    return v.file + ":" + (v.line ? std::to_string(v.line) + ":" : "") + " " + v.what;
}

Report CheckTree(const fs::path& root) {
    Report report;
    fs::path base = root.lexically_normal();
    std::vector<fs::path> files;
    for (const char* folder : ScannedFolders) {
        std::error_code ec;
        if (!fs::is_directory(base / folder, ec)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(base / folder)) {
            if (entry.is_regular_file() && IsSource(entry.path())) files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
        CheckFile(base, file, report);
    return report;
}

} // namespace tangle::layering
