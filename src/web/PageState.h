// What the page shows of the running game to scripts outside it (the browser test): the
// desktop's state picture (scene, start button, movable rolls in drawable pixels, won), with
// the level, the coins, whether the kept files were written since the last change, and the
// last frames' drawing times, as window.tangleState and window.tangleTiming.frameMs; the places
// of the active buttons and text fields; and which of the level builder's backdrops is drawn.
// A script may ask for one backdrop (window.tangleBackdrop = index), to compare the screen
// with a picture drawn elsewhere.
#pragma once

#include "host/engine/EngineFwd.h"

namespace tangle::web {

class PageState {
  public:
    static constexpr int EveryFrames = 10;
    static void Publish(host::Engine& engine, int width, int height, int level, int coins,
                        double lastFrameMs);
    static void ApplyRequestedBackdrop();
};

} // namespace tangle::web
