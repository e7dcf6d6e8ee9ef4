/*
 * Walks the source folders below a root, pulls the include directives out of each source file line
 * by line, and compares what each one reaches with what the file's own area may include. CheckTree
 * gathers and sorts the files, then CheckFile judges them one after another and adds to a single
 * Report. The layer table supplies both sides of the comparison: the file's area and the layer of
 * the include's target. An include that cannot be placed in the table passes without a violation.
 */
#include "IncludeCheck.h"

#include <algorithm>
#include <fstream>
#include <string_view>

#include "LayerTable.h"

namespace tangle::layering {

namespace fs = std::filesystem;

namespace {

constexpr const char* ScannedFolders[] = {"src", "server", "tools", "tests", "bench", "fuzz"};

bool IsSource(const fs::path& p) {
    static const std::vector<std::string> extensions = {".h", ".hpp", ".cpp", ".cc", ".inl"};
    return std::find(extensions.begin(), extensions.end(), p.extension().string()) !=
           extensions.end();
}

// Works on the text of the paths alone. Only `p` is normalised, so `root` must come in normalised;
// "src/host/../wire/A.h" under the root gives "src/wire/A.h".
std::string Relative(const fs::path& p, const fs::path& root) {
    return p.lexically_normal().lexically_relative(root).generic_string();
}

struct Include {
    bool quoted = false;
    std::string name;
};

// The header a line includes: `#include "name"` or `#include <name>`, spaces allowed around
// the `#`.
std::optional<Include> ParseInclude(std::string_view line) {
    auto skipSpaces = [&] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
    };
    skipSpaces();
    if (!line.starts_with('#')) return std::nullopt;
    line.remove_prefix(1);
    skipSpaces();
    if (!line.starts_with("include")) return std::nullopt;
    line.remove_prefix(7);
    skipSpaces();
    // Also turns away `#include_next` and `#include MACRO`, since what follows "include" must open
    // with a quote or an angle bracket.
    if (line.empty() || (line.front() != '"' && line.front() != '<')) return std::nullopt;
    bool quoted = line.front() == '"';
    line.remove_prefix(1);
    size_t end = line.find(quoted ? '"' : '>');
    if (end == std::string_view::npos || end == 0) return std::nullopt;
    return Include{quoted, std::string(line.substr(0, end))};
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
        // The including file's own folder goes first, as it does for a compiler, so "sdl/SdlApp.h"
        // in src/host/Frame.cpp lands in src/host/sdl when that file exists.
        fs::path beside = file.parent_path() / name;
        if (fs::exists(beside, ec)) return LayerOf(Relative(beside, root));
    }
    // Test helpers are reached from the tests' own include folder ("host/TempDir.h" is
    // tests/host/TempDir.h when the host has no such file).
    fs::path helper = root / "tests" / name;
    bool isHelper = quoted && fs::exists(helper, ec);
    std::string first = name.substr(0, name.find('/'));
    // A name without a slash has no include root: `find` gives npos, `first` is the whole name,
    // and the sizes are equal.
    if (first.size() < name.size()) {
        if (auto folder = FolderOfIncludeRoot(first)) {
            // "bus/views/View.h" becomes "src/bus/views/View.h". The header need not exist to be
            // placed, unless a test helper has the same name; then the layer wins only if its file
            // is on disk.
            std::string inLayer = *folder + name.substr(first.size());
            if (!isHelper || fs::exists(root / inLayer, ec)) return LayerOf(inLayer);
        }
    }
    if (isHelper) return LayerOf(Relative(helper, root));
    if (IsSdlHeader(name)) return std::string(SdlHeaders);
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
    std::ifstream in(file);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        auto include = ParseInclude(text);
        if (!include) continue;
        ++report.includes;
        const auto& [quoted, name] = *include;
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
        // With an error code, a missing folder reads as "not a directory" instead of throwing, so
        // partial trees can be checked.
        std::error_code ec;
        if (!fs::is_directory(base / folder, ec)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(base / folder)) {
            if (entry.is_regular_file() && IsSource(entry.path())) files.push_back(entry.path());
        }
    }
    // Directory iteration has no fixed order; sorting makes the violations come out in path order,
    // which the tests compare against.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
        CheckFile(base, file, report);
    return report;
}

} // namespace tangle::layering
