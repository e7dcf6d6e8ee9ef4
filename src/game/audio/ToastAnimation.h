// ToastAnimation: the toast's show-and-hide animation. Firing the trigger "Toast" fades the
// toast's group in, holds it, and fades it out; a new trigger restarts the sequence.
#pragma once

#include <string>

#include "host/objects/Component.h"
#include "host/objects/GameObject.h"
#include "host/time/Task.h"

namespace host::ui {
class CanvasGroup;
}

namespace tangle {

class ToastAnimation : public host::ComponentOf<ToastAnimation> {
  public:
    static constexpr const char* ToastTrigger = "Toast";

    host::Ref<host::ui::CanvasGroup> group;
    float fadeInDuration = 0.2f;
    float holdDuration = 1.6f;
    float fadeOutDuration = 0.3f;
    int triggerCount = 0;

    void SetTrigger(const std::string& name);
    bool IsShowing() const { return showing_; }

  private:
    host::Task Run();
    host::Task Fade(float from, float to, float duration);
    host::TaskHandle task_;
    bool showing_ = false;
};

} // namespace tangle
