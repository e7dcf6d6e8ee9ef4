#include "LayerTable.h"

#include <algorithm>
#include <stdexcept>

namespace tangle::layering {

namespace {

struct Layer {
    std::string_view name;
    std::string_view folder;
    std::string_view includeRoot; // "" for a folder reached through its parent's root
    std::vector<std::string> mayInclude;
};

// Each layer and what it may include besides itself.
std::vector<Layer> DeclaredLayers() {
    return {
        {"base", "src/base", "base", {}},
        {"levelformat", "src/levelformat", "levelformat", {"base"}},
        {"host", "src/host", "host", {"base"}},
        {"host/sdl", "src/host/sdl", "", {"host", "base", std::string(SdlHeaders)}},
        {"wire", "src/wire", "wire", {"base"}},
        {"bus", "src/bus", "bus", {"wire", "host", "base"}},
        // The game reaches the online layer only through what the app hands it. Inside it the
        // board decides and reports by events, so it sees none of the rest; the economy knows
        // no level flow; the flow (level lifecycle and tools) stands on board and economy; the
        // wheel on the flow's tools.
        {"game", "src/game", "game", {"host", "base", "levelformat"}},
        {"game/save", "src/game/save", "", {"host", "base"}},
        {"game/board", "src/game/board", "", {"host", "base", "levelformat"}},
        {"game/audio", "src/game/audio", "", {"game/save", "host", "base"}},
        {"game/economy", "src/game/economy", "", {"game/audio", "game/save", "host", "base"}},
        {"game/flow",
         "src/game/flow",
         "",
         {"game/board", "game/economy", "game/audio", "game/save", "host", "base", "levelformat"}},
        {"game/wheel",
         "src/game/wheel",
         "",
         {"game/flow", "game/economy", "game/audio", "game/save", "host", "base"}},
        {"app", "src/app", "app", {"game", "bus", "wire", "host", "base", "levelformat"}},
        // The game server in-process, for the desktop program and the headless driver; it
        // consumes purchases at the app's desktop store.
        {"app/embedded",
         "src/app/embedded",
         "",
         {"app", "server", "game", "bus", "wire", "host", "base", "levelformat"}},
        // The headless driver plays the app against the embedded server.
        {"app/sim",
         "src/app/sim",
         "",
         {"app", "app/embedded", "game", "bus", "wire", "host", "base", "levelformat"}},
        // The desktop program puts the window together with the rest; its pictures play a level
        // as the headless driver does.
        {"app/desktop",
         "src/app/desktop",
         "",
         {"app", "app/sim", "app/embedded", "game", "bus", "wire", "host", "host/sdl", "base",
          "levelformat"}},
        // The browser program: the app in a page, on the same SDL backend as the desktop's.
        {"web",
         "src/web",
         "web",
         {"app", "app/desktop", "game", "bus", "wire", "host", "host/sdl", "base", "levelformat"}},
        {"server", "server", "server", {"wire", "base"}},
        {"levels", "tools/levels", "levels", {"levelformat", "base"}},
        {"sounds", "tools/sounds", "", {}},
    };
}

const std::vector<Layer>& Layers() {
    // The game as a whole ("game" in a list, and its own root folder) is every part of it.
    static const std::vector<Layer> layers = [] {
        std::vector<Layer> all = DeclaredLayers();
        std::vector<std::string> gameParts;
        for (const Layer& layer : all)
            if (layer.folder.substr(0, 9) == "src/game/") gameParts.emplace_back(layer.name);
        for (Layer& layer : all) {
            auto& may = layer.mayInclude;
            if (layer.folder.substr(0, 9) == "src/game/") continue;
            bool wholeGame =
                layer.name == "game" || std::find(may.begin(), may.end(), "game") != may.end();
            if (!wholeGame) continue;
            may.insert(may.end(), gameParts.begin(), gameParts.end());
        }
        return all;
    }();
    return layers;
}

// Each test or benchmark folder and the layers whose code it exercises.
struct TestFolder {
    std::string_view folder;
    std::vector<std::string_view> exercises;
};

const std::vector<TestFolder>& TestFolders() {
    // clang-format off
    static const std::vector<TestFolder> folders = {
        {"tests/base", {"base"}},
        {"tests/host", {"host"}},
        {"tests/host_sdl", {"host/sdl"}},
        {"tests/bus_client", {"bus"}},
        {"tests/levelformat", {"levelformat"}},
        {"tests/game_board", {"game"}},
        {"tests/game_save", {"game"}},
        {"tests/game_flow", {"app", "app/sim"}},
        {"tests/desktop", {"app/desktop"}},
        {"tests/server", {"server"}},
        {"tests/integration", {"app/sim", "bus", "server"}},
        {"tests/payments", {"app", "server"}},
        {"tests/levels", {"levels"}},
        {"tests/sounds", {"sounds"}},
        {"tests/layering", {}},
        {"bench/host", {"host"}},
        {"bench/ui", {"host"}},
        {"bench/services", {"host"}},
        {"bench/client", {"bus"}},
        {"bench/game", {"game"}},
        {"bench/game_flow", {"app"}},
        {"bench/game_end", {"app/sim", "levels"}},
        {"bench/startup", {"app/sim", "server"}},
        {"bench/desktop", {"app/desktop"}},
        {"bench/window", {"app/desktop", "levels"}},
        {"bench/server", {"server"}},
        {"bench/levels", {"levels"}},
        {"bench/summary", {}},
        {"bench/web", {}},
        {"fuzz", {"app", "server"}},
    };
    // clang-format on
    return folders;
}

// The slash test keeps "tests/host_sdl/A.cpp" out of "tests/host". The size test comes first so
// that the character after the folder exists; the folder itself is not under itself.
bool IsUnder(std::string_view path, std::string_view folder) {
    return path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
           path[folder.size()] == '/';
}

// "src/host/sdl/SdlApp.h" is under both "src/host" and "src/host/sdl"; the longer folder wins,
// which gives the backend its own rules.
const Layer* InnermostLayer(std::string_view path) {
    const Layer* best = nullptr;
    for (const Layer& layer : Layers()) {
        if (IsUnder(path, layer.folder) && (!best || layer.folder.size() > best->folder.size()))
            best = &layer;
    }
    return best;
}

// A misspelled layer in TestFolders() throws here, but only once a file of that test folder is
// looked up.
const Layer& Named(std::string_view name) {
    auto it = std::find_if(Layers().begin(), Layers().end(),
                           [&](const Layer& l) { return l.name == name; });
    if (it == Layers().end()) throw std::logic_error("no layer named " + std::string(name));
    return *it;
}

void AddOnce(std::vector<std::string>& list, std::string_view name) {
    if (std::find(list.begin(), list.end(), name) == list.end()) list.emplace_back(name);
}

} // namespace

std::optional<Area> AreaOf(std::string_view path) {
    if (const Layer* layer = InnermostLayer(path))
        return Area{std::string(layer->name), layer->mayInclude};
    for (const TestFolder& t : TestFolders()) {
        if (!IsUnder(path, t.folder)) continue;
        Area area{std::string(t.folder), {std::string(TestHelpers)}};
        for (std::string_view name : t.exercises) {
            // The exercised layer itself is added too, since a test folder is not part of it. For
            // "tests/host_sdl" the list becomes test helpers, host/sdl, host, base and SDL.
            // AddOnce drops the repeats that overlapping layers bring.
            AddOnce(area.mayInclude, name);
            for (const std::string& below : Named(name).mayInclude)
                AddOnce(area.mayInclude, below);
        }
        return area;
    }
    // Helpers shared by every test folder sit directly in tests/.
    if (IsUnder(path, "tests") && path.find('/', 6) == std::string_view::npos)
        return Area{"tests", {std::string(TestHelpers)}};
    return std::nullopt;
}

std::optional<std::string> LayerOf(std::string_view path) {
    if (const Layer* layer = InnermostLayer(path)) return std::string(layer->name);
    if (IsUnder(path, "tests")) return std::string(TestHelpers);
    return std::nullopt;
}

std::optional<std::string> FolderOfIncludeRoot(std::string_view root) {
    for (const Layer& layer : Layers()) {
        // Layers with an empty root are skipped, so a name starting with a slash, whose first part
        // is empty, does not match them. Their headers are still placed: "host/sdl/SdlApp.h" goes
        // through the root "host" to src/host/sdl, and the longest folder then decides.
        if (!layer.includeRoot.empty() && layer.includeRoot == root)
            return std::string(layer.folder);
    }
    return std::nullopt;
}

} // namespace tangle::layering
