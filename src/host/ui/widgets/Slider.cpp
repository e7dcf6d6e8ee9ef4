/*
 * Turns pointer positions and set calls into a stored number and draws that number as anchors.
 * Pointer input goes through UpdateDrag to SetNormalizedValue and, like the other setters, ends in
 * Set, which stores, redraws and then notifies. OnRefresh redraws when the shown fraction has gone
 * stale.
 */
#include "host/ui/widgets/Slider.h"
#include "host/ui/tree/ComponentCast.h"

#include <cmath>

#include "host/objects/GameObject.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Image.h"

namespace host::ui {

int Slider::axis() const {
    return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
}

bool Slider::reversed() const {
    return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
}

// The bounds are sorted first because std::clamp needs lo <= hi, so a range of 10 to 0 clamps to
// 0..10. With wholeNumbers, 2.5 becomes 3.
float Slider::ClampValue(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    float c = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(c) : c;
}

// Clamps again on reading, since the public range fields may have changed after value_ was stored.
float Slider::value() const {
    return ClampValue(value_);
}

void Slider::SetValue(float v) {
    Set(v, true);
}

void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::Set(float v, bool notify) {
    float before = value();
    value_ = ClampValue(v);
    UpdateVisuals();
    if (notify && value_ != before) onValueChanged.Invoke(value_);
}

// A swapped range still works: from 10 to 0, the value 7.5 gives -2.5 / -10 = 0.25. Equal bounds
// would divide by zero, so they give 0.
float Slider::normalizedValue() const {
    if (minValue == maxValue) return 0;
    return Clamp01((value() - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float n) {
    SetValue(Lerp(minValue, maxValue, Clamp01(n)));
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    shownNormalized_ = n;
    int a = axis();
    if (RectTransform* fill = fillRect.get()) {
        Vec2 lo{0, 0}, hi{1, 1};
        auto* image = FindComponent<Image>(fill->gameObject());
        if (image && image->type == Image::Type::Filled) {
            // A filled image is cut by its fill amount, so its anchors stay at the full parent.
            image->fillAmount = n;
        } else if (reversed()) {
            // For n = 0.25 a reversed fill spans 0.75 to 1, a forward one 0 to 0.25.
            SetAxis(lo, a, 1 - n);
        } else {
            SetAxis(hi, a, n);
        }
        fill->SetAnchors(lo, hi);
    }
    if (RectTransform* handle = handleRect.get()) {
        Vec2 lo{0, 0}, hi{1, 1};
        float at = reversed() ? 1 - n : n;
        SetAxis(lo, a, at);
        SetAxis(hi, a, at);
        handle->SetAnchors(lo, hi);
    }
}

void Slider::OnRefresh() {
    if (normalizedValue() != shownNormalized_) UpdateVisuals();
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

void Slider::UpdateDrag(const PointerEventData& e) {
    RectTransform* track = nullptr;
    if (handleRect) track = handleRect->parentRectTransform();
    if (!track && fillRect) track = fillRect->parentRectTransform();
    if (!track) return;
    Vec2 local;
    if (!track->ScreenPointToLocal(e.position, local)) return;
    Rect r = track->rect();
    int a = axis();
    float size = ui::Axis(r.size(), a);
    if (size <= 0) return;
    // With a track from -100, 200 long, a pointer at 50 gives 150 / 200 = 0.75, or 0.25 when
    // reversed.
    float n = Clamp01((ui::Axis(local, a) - ui::Axis(r.min(), a)) / size);
    SetNormalizedValue(reversed() ? 1 - n : n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable()) UpdateDrag(e);
}

} // namespace host::ui
