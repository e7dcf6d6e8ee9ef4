/*
 * Raises a canvas group's alpha from 0 to 1 on unscaled time, starting over at each OnEnable.
 */
#include "app/effects/FadeIn.h"

#include <algorithm>

#include "host/engine/Engine.h"
#include "host/ui/tree/CanvasGroup.h"

namespace tangle {

// Finds or adds the group on first use, so OnEnable needs no earlier setup.
host::ui::CanvasGroup* FadeIn::Group() {
    if (!group_) group_ = GetComponent<host::ui::CanvasGroup>();
    if (!group_) group_ = gameObject()->AddComponent<host::ui::CanvasGroup>();
    return group_;
}

void FadeIn::OnEnable() {
    start_ = engine().Time().unscaledTime;
    running_ = true;
    Group()->alpha = 0;
}

void FadeIn::Update() {
    if (!running_) return;
    const float t = float(engine().Time().unscaledTime - start_);
    // A duration of zero or less completes at once, avoiding the division.
    const float progress = duration > 0 ? std::min(1.f, t / duration) : 1.f;
    Group()->alpha = progress;
    if (progress >= 1) running_ = false;
}

} // namespace tangle
