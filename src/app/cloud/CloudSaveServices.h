// CloudSaveServices: plugs the game's snapshot into one engine's online bootstrap, so its
// cloud save service keeps Tangle's progress.
#pragma once

#include "host/engine/EngineFwd.h"

namespace tangle {

void ConfigureCloudSave(host::Engine& engine);

} // namespace tangle
