// FadeAway: an interface element that fades from `fromAlpha` to nothing, optionally easing its
// scale towards `endScale`, and then removes itself. It runs on the frame clock rather than as
// a tween, so a driver waiting for the board to be quiet does not wait for it.
#pragma once

#include "host/objects/Component.h"

namespace host::ui {
class CanvasGroup;
}

namespace tangle {

class FadeAway : public host::ComponentOf<FadeAway> {
  public:
    float duration = 0.25f;
    float fromAlpha = 1;
    float startScale = 1;
    float endScale = 1;

    void Start() override;
    void Update() override;

  private:
    void Apply(float progress);
    host::ui::CanvasGroup* group_ = nullptr;
    double start_ = 0;
};

} // namespace tangle
