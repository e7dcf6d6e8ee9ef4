#include "app/PressFeedback.h"

#include <algorithm>
#include <cmath>

#include "host/engine/Engine.h"
#include "host/ui/widgets/Selectable.h"

namespace tangle {

void PressFeedback::LateUpdate() {
    auto* control = GetComponent<host::ui::Selectable>();
    bool held = control && control->IsInteractable() && control->isPointerDown() &&
                control->isPointerInside();
    float target = held ? PressedScale : 1.f;
    if (scale_ == target) return;
    float step = std::min(1.f, host::Time::unscaledDeltaTime() * Speed);
    float next = scale_ + (target - scale_) * step;
    // Snap the last sliver so the control rests at exactly its own size.
    if (std::fabs(next - target) < 0.002f) next = target;
    Apply(next);
}

void PressFeedback::OnDisable() {
    Apply(1.f);
}

void PressFeedback::Apply(float scale) {
    if (scale == scale_) return;
    host::Vec3 current = transform()->localScale();
    // Keep any scale set from outside, relative to the pressed amount.
    float base = scale_ > 0 ? current.x / scale_ : 1.f;
    scale_ = scale;
    transform()->SetLocalScale(host::Vec3::One() * (base * scale));
}

} // namespace tangle
