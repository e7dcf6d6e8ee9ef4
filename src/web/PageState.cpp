/*
 * Builds a JSON picture of the running game and hands it to the page's scripts. Publish lets the
 * desktop code write its state file into the page's in-memory file system, reads it back, adds the
 * browser's own fields and replaces window.tangleState with the result. Frame times go to
 * window.tangleTiming separately, and the backdrop request travels the other way, from a window
 * variable to the main camera.
 */
#include "web/PageState.h"

#include <emscripten.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/desktop/StateFile.h"
#include "app/shop/TestStoreMark.h"
#include "game/board/construction/BoardTemplates.h"
#include "host/engine/Engine.h"
#include "host/objects/GameObject.h"
#include "host/render/Camera.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Button.h"
#include "host/ui/widgets/InputField.h"
#include "web/BrowserFiles.h"

namespace tangle::web {

namespace {

constexpr const char* StateFile = "/tmp/tangle-state.json";

// clang-format off
EM_JS(void, SetPageState, (const char* json), {
    var state = JSON.parse(UTF8ToString(json));
    window.tangleState = state;
    var timing = window.tangleTiming || (window.tangleTiming = {});
    if (timing.firstButtonMs == null && Object.keys(state.buttons).length)
        timing.firstButtonMs = performance.now();
});
// Keeps the latest 3600 frames, one minute at 60 a second; the oldest drops out first.
EM_JS(void, PushFrame, (double milliseconds), {
    var timing = window.tangleTiming || (window.tangleTiming = {});
    var frames = timing.frameMs || (timing.frameMs = []);
    frames.push(milliseconds);
    if (frames.length > 3600) frames.shift();
});
// Anything but a non-negative number counts as no request, -1.
EM_JS(int, RequestedBackdrop, (), {
    var index = window.tangleBackdrop;
    return typeof index === "number" && index >= 0 ? index : -1;
});
// clang-format on

// The backdrop's place among the level builder's, or -1.
int BackdropIndex() {
    host::Camera* camera = host::Camera::main();
    if (!camera) return -1;
    const auto& backdrops = BoardBackgrounds();
    // Matched by colour, so of two equal backdrops the first is reported.
    for (size_t i = 0; i < backdrops.size(); ++i)
        if (backdrops[i] == camera->backgroundColor) return int(i);
    return -1;
}

// Where each active button and text field is, by its object's name, in drawable pixels from
// the top left: what a script needs to touch the sign-in screen, the chooser or a panel.
template <class Widget> void AddPlaces(host::Engine& engine, int height, nlohmann::json& places) {
    for (Widget* widget : engine.FindObjectsOfType<Widget>()) {
        auto* rect = widget->gameObject()->template GetComponent<host::ui::RectTransform>();
        const std::string& name = widget->gameObject()->name();
        // The first object of a name keeps its entry. Publish adds buttons before text fields, so
        // a field sharing a button's name is left out.
        if (!rect || places.contains(name)) continue;
        host::ui::Rect r = rect->ScreenRect();
        // The centre of the rectangle, with y turned over because screen rectangles count it from
        // the bottom: at height 960, yMin 100 and yMax 140 give 960 - 120 = 840.
        places[name] = {{"x", (r.xMin() + r.xMax()) / 2},
                        {"y", float(height) - (r.yMin() + r.yMax()) / 2}};
    }
}

} // namespace

void PageState::Publish(host::Engine& engine, int width, int height, int level, int coins) {
    // On failure the page keeps the state published before.
    if (!desktop::WriteStateFile(engine, StateFile, width, height)) return;
    std::ifstream in(StateFile);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, bad text yields a discarded value, which the object test below turns
    // away.
    nlohmann::json state = nlohmann::json::parse(text.str(), nullptr, false);
    if (!state.is_object()) return;
    state["level"] = level;
    state["coins"] = coins;
    state["files_written"] = BrowserFiles::Written();
    nlohmann::json places = nlohmann::json::object();
    AddPlaces<host::ui::Button>(engine, height, places);
    AddPlaces<host::ui::InputField>(engine, height, places);
    state["buttons"] = std::move(places);
    state["backdrop"] = BackdropIndex();
    // Stays null unless the label exists and has a rectangle, so the key is there either way.
    state["test_store_label"] = nullptr;
    if (auto* label = engine.Find(shop::TestStoreMark::LabelName))
        if (auto* rect = label->GetComponent<host::ui::RectTransform>()) {
            // Given by its top left corner and size, unlike the centres above; the upper edge is
            // yMax, which becomes the distance from the top.
            host::ui::Rect r = rect->ScreenRect();
            state["test_store_label"] = {{"left", r.xMin()},
                                         {"top", float(height) - r.yMax()},
                                         {"width", r.xMax() - r.xMin()},
                                         {"height", r.yMax() - r.yMin()}};
        }
    SetPageState(state.dump().c_str());
}

void PageState::RecordFrame(double milliseconds) {
    PushFrame(milliseconds);
}

void PageState::ApplyRequestedBackdrop() {
    int index = RequestedBackdrop();
    host::Camera* camera = host::Camera::main();
    // The sign is tested before the cast to size_t. An index past the end changes nothing, and a
    // withdrawn request leaves the last colour set.
    if (index < 0 || !camera || size_t(index) >= BoardBackgrounds().size()) return;
    camera->backgroundColor = BoardBackgrounds()[size_t(index)];
}

} // namespace tangle::web
