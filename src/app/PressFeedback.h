// PressFeedback: a control that sinks a little while the pointer holds it down, and springs
// back when released, on top of its colour tint — so every press is felt at once.
#pragma once

#include "host/objects/Component.h"

namespace tangle {

class PressFeedback : public host::ComponentOf<PressFeedback> {
  public:
    static constexpr float PressedScale = 0.93f;
    // How fast the scale follows the press, per second of real time.
    static constexpr float Speed = 30.f;

    float scale() const { return scale_; }

    void LateUpdate() override;
    void OnDisable() override;

  private:
    void Apply(float scale);
    float scale_ = 1;
};

} // namespace tangle
