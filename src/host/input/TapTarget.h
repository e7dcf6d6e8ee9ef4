// TapTarget: the hit area of a board object for pointer presses — an axis-aligned box in its
// object's local space (center, size), so it turns and scales with the object. While active
// and enabled it is known to host::Input, which taps the nearest one under a press.
#pragma once

#include <functional>
#include <optional>

#include "host/Math.h"
#include "host/objects/Component.h"
#include "host/render/Camera.h"

namespace host {

class TapTarget : public ComponentOf<TapTarget> {
  public:
    TapTarget() = default;
    TapTarget(const TapTarget& other);

    Vec3 center{};
    Vec3 size{1, 1, 1};
    std::function<void()> onTap;

    // Calls onTap (for tests and tools that tap by object).
    void Tap();
    // The distance along the ray (with a unit direction) to where it enters the box, or
    // nullopt when it misses; 0 when the ray starts inside.
    std::optional<float> Raycast(const Ray& ray) const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class Input;
    int slot_ = -1; // position in the input's list of targets
};

} // namespace host
