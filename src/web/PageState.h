// What the page shows of the running game to scripts outside it (the browser test): the
// desktop's state picture (scene, start button, movable rolls in drawable pixels, won), with
// the level, the coins, whether the kept files were written since the last change, as
// window.tangleState; the last frames' times as window.tangleTiming.frameMs and when the first
// button could be touched as window.tangleTiming.firstButtonMs; the places
// of the active buttons and text fields; and which of the level builder's backdrops is drawn.
// A script may ask for one backdrop (window.tangleBackdrop = index), to compare the screen
// with a picture drawn elsewhere.
#pragma once

#include "host/engine/EngineFwd.h"

namespace tangle::web {

class PageState {
  public:
    static constexpr int EveryFrames = 10;
    static void Publish(host::Engine& engine, int width, int height, int level, int coins);
    // How long a frame of the page's loop took, all of it (update, drawing, the kept files).
    static void RecordFrame(double milliseconds);
    static void ApplyRequestedBackdrop();
};

} // namespace tangle::web
