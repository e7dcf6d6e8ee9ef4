#include "app/effects/FadeAway.h"

#include <algorithm>

#include "host/engine/Engine.h"
#include "host/tween/Ease.h"
#include "host/ui/tree/CanvasGroup.h"

namespace tangle {

void FadeAway::Start() {
    group_ = GetComponent<host::ui::CanvasGroup>();
    if (!group_) group_ = gameObject()->AddComponent<host::ui::CanvasGroup>();
    group_->blocksRaycasts = false;
    group_->interactable = false;
    // Unscaled: a fade belongs to the screen, not to the game's pace.
    start_ = engine().Time().unscaledTime;
    Apply(0);
}

void FadeAway::Update() {
    const float t = float(engine().Time().unscaledTime - start_);
    const float progress = duration > 0 ? std::min(1.f, t / duration) : 1.f;
    Apply(progress);
    if (progress >= 1) engine().Destroy(gameObject());
}

void FadeAway::Apply(float progress) {
    group_->alpha = fromAlpha * (1 - host::Evaluate(host::Ease::InQuad, progress));
    if (startScale == endScale) return; // a canvas keeps the scale its scaler gives it
    const float scale =
        startScale + (endScale - startScale) * host::Evaluate(host::Ease::OutQuad, progress);
    transform()->SetLocalScale({scale, scale, 1});
}

} // namespace tangle
