#include "web/PageState.h"

#include <emscripten.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/desktop/StateFile.h"
#include "web/BrowserFiles.h"

namespace tangle::web {

namespace {

constexpr const char* StateFile = "/tmp/tangle-state.json";

// clang-format off
EM_JS(void, SetPageState, (const char* json, double frameMs), {
    window.tangleState = JSON.parse(UTF8ToString(json));
    var timing = window.tangleTiming || (window.tangleTiming = {});
    var frames = timing.frameMs || (timing.frameMs = []);
    frames.push(frameMs);
    if (frames.length > 600) frames.shift();
});
// clang-format on

} // namespace

void PageState::Publish(host::Engine& engine, int width, int height, int level, int coins,
                        double lastFrameMs) {
    if (!desktop::WriteStateFile(engine, StateFile, width, height)) return;
    std::ifstream in(StateFile);
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json state = nlohmann::json::parse(text.str(), nullptr, false);
    if (!state.is_object()) return;
    state["level"] = level;
    state["coins"] = coins;
    state["files_written"] = BrowserFiles::Written();
    SetPageState(state.dump().c_str(), lastFrameMs);
}

} // namespace tangle::web
