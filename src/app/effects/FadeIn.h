// FadeIn: an interface element fades in over `duration` each time it is shown, with its input
// on from the first frame (a panel that pops in can be answered at once). Frame-clock driven,
// like FadeAway.
#pragma once

#include "host/objects/Component.h"

namespace host::ui {
class CanvasGroup;
}

namespace tangle {

class FadeIn : public host::ComponentOf<FadeIn> {
  public:
    float duration = 0.2f;

    void OnEnable() override;
    void Update() override;

  private:
    host::ui::CanvasGroup* Group();
    host::ui::CanvasGroup* group_ = nullptr;
    double start_ = 0;
    bool running_ = false;
};

} // namespace tangle
