// CameraFraming: places the main camera so the built level — board, container row and queue
// columns — fills the part of the screen the interface leaves free (between the top bar and
// the tool buttons), for every board size and screen shape. The camera keeps its tilt and
// field of view; only its position changes. It reframes when a level is (re)built and when
// the screen size changes.
#pragma once

#include <vector>

#include "host/Math.h"
#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace host::ui {
class CanvasScaler;
}

namespace tangle {

class LevelSpawner;

// An axis-aligned world box; empty until a point is added.
struct WorldBounds {
    host::Vec3 min{}, max{};
    bool empty = true;
    void Add(host::Vec3 p);
};

// Screen pixels kept clear on each side of the framed picture.
struct ScreenInsets {
    float top = 0, bottom = 0, left = 0, right = 0;
};

// The camera position, for a camera with this rotation and vertical field of view, that is as
// close as possible while every point of `bounds` lands inside the screen minus `insets`,
// centred in that area along the direction that has room to spare.
host::Vec3 FramingPosition(const WorldBounds& bounds, host::Quat rotation, float fieldOfView,
                           host::Vec2 screenSize, ScreenInsets insets);

// The world box of every visible model and sprite under `roots`.
WorldBounds LevelBounds(const std::vector<host::Ref<host::GameObject>>& roots);

class CameraFraming : public host::ComponentOf<CameraFraming> {
  public:
    host::Ref<LevelSpawner> spawner;
    // Whose models and sprites make up the level (the builder and the board's anchors).
    std::vector<host::Ref<host::GameObject>> levelRoots;
    // Converts the interface's insets from canvas units to pixels.
    host::Ref<host::ui::CanvasScaler> scaler;
    // Canvas units kept clear for the top bar, the tool buttons and a margin at the sides.
    float topInset = 0;
    float bottomInset = 0;
    float sideInset = 0;

    // Places the camera for the level as built now.
    void Frame();
    // Everything the framing takes in: levelRoots and the builder's queue columns.
    std::vector<host::Ref<host::GameObject>> FramedRoots() const;
    int framedCount() const { return framedCount_; }

    void LateUpdate() override;

  private:
    host::Ref<host::GameObject> framedTile_; // the first tile of the level last framed
    int framedWidth_ = 0, framedHeight_ = 0;
    int framedCount_ = 0;
};

} // namespace tangle
