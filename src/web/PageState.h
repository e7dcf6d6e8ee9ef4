// What the page shows of the running game to scripts outside it (the browser test): the
// desktop's state picture (scene, start button, movable rolls in drawable pixels, won), with
// the level, the coins, whether the kept files were written since the last change, and the
// last frames' drawing times, as window.tangleState and window.tangleTiming.frameMs.
#pragma once

#include "host/engine/EngineFwd.h"

namespace tangle::web {

class PageState {
  public:
    static constexpr int EveryFrames = 10;
    static void Publish(host::Engine& engine, int width, int height, int level, int coins,
                        double lastFrameMs);
};

} // namespace tangle::web
