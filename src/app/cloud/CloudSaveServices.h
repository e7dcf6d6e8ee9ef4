// CloudSaveServices: plugs the game's snapshot into one engine's online bootstrap, so its
// cloud save service keeps Tangle's progress.
#pragma once

namespace host {
class Engine;
}

namespace tangle {

void ConfigureCloudSave(host::Engine& engine);

} // namespace tangle
