// DeveloperKeys: whether the developer shortcuts of the level screen (T, P, R, N, M, B, and C
// for coins) answer in an engine. They wipe progress and hand out coins, so they are off
// unless the program was started for development (tangle-game play --dev) or a test or
// driver turns them on.
#pragma once

#include "host/engine/EngineFwd.h"

namespace tangle {

class DeveloperKeys {
  public:
    static void Enable(host::Engine& engine, bool on = true);
    // Whether they answer in the engine.
    static bool Enabled(host::Engine& engine);
};

} // namespace tangle
