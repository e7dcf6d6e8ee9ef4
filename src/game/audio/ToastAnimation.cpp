/*
 * Runs the toast's fade in, hold and fade out as one task, which SetTrigger stops and starts anew.
 */
#include "game/audio/ToastAnimation.h"

#include <algorithm>

#include "host/engine/Engine.h"
#include "host/ui/tree/CanvasGroup.h"

namespace tangle {

void ToastAnimation::SetTrigger(const std::string& name) {
    if (name != ToastTrigger) return;
    ++triggerCount;
    task_.Stop();
    task_ = StartTask(Run());
}

// The toast keeps real time, so it still leaves while the game is paused.
host::Task ToastAnimation::Fade(float from, float to, float duration) {
    float elapsed = 0;
    while (elapsed < duration) {
        elapsed += engine().Time().unscaledDeltaTime;
        if (group) group->alpha = from + (to - from) * std::min(elapsed / duration, 1.f);
        co_await host::Wait::NextFrame();
    }
    // Sets the exact end value, also when a duration of 0 skips the loop.
    if (group) group->alpha = to;
}

host::Task ToastAnimation::Run() {
    showing_ = true;
    // Starting from the current alpha keeps a toast that is restarted halfway from jumping to
    // invisible.
    co_await Fade(group ? group->alpha : 0.f, 1.f, fadeInDuration);
    co_await host::Wait::RealSeconds(holdDuration);
    co_await Fade(1.f, 0.f, fadeOutDuration);
    showing_ = false;
}

} // namespace tangle
