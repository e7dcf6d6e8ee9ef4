#include "game/flow/DeveloperKeys.h"

#include "host/engine/Engine.h"

namespace tangle {

namespace {
struct DeveloperKeysSwitch {
    bool on = false;
};
} // namespace

void DeveloperKeys::Enable(host::Engine& engine, bool on) {
    engine.Service<DeveloperKeysSwitch>().on = on;
}

bool DeveloperKeys::Enabled(host::Engine& engine) {
    const auto* keys = engine.FindService<DeveloperKeysSwitch>();
    return keys && keys->on;
}

} // namespace tangle
