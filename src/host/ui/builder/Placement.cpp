/*
 * Computes placements as plain values; only ApplyTo touches a RectTransform. Fill goes through
 * Stretch, which turns corner offsets into size and position.
 */
#include "host/ui/builder/Placement.h"

#include "host/ui/tree/RectTransform.h"

namespace host::ui {

Placement Placement::At(Vec2 anchor, Vec2 size, Vec2 position, Vec2 pivot) {
    return {anchor, anchor, pivot, position, size};
}

Placement Placement::Stretch(Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin, Vec2 offsetMax) {
    Placement p{anchorMin, anchorMax};
    // Fill(4) gives offsets 4 and -4, so the size delta is -8 and the position 4 + -8 * 0.5 = 0.
    p.sizeDelta = offsetMax - offsetMin;
    p.anchoredPosition = offsetMin + Scale(p.sizeDelta, p.pivot);
    return p;
}

Placement Placement::Fill(float inset) {
    return Stretch({0, 0}, {1, 1}, {inset, inset}, {-inset, -inset});
}

Placement Placement::Band(Edge edge, float height) {
    float y = edge == Edge::Top ? 1.f : 0.f;
    return {{0, y}, {1, y}, {0.5f, y}, {0, 0}, {0, height}};
}

Placement Placement::WithPivot(Vec2 p) const {
    Placement out = *this;
    // Keep the corners where they were: the pivot moves inside the same rectangle.
    Vec2 offsetMin = anchoredPosition - Scale(sizeDelta, pivot);
    // Width 100 at x 0, pivot 0.5 to 0: the left corner is -50, so x becomes -50.
    out.pivot = p;
    out.anchoredPosition = offsetMin + Scale(sizeDelta, p);
    return out;
}

void Placement::ApplyTo(RectTransform* rect) const {
    rect->SetAnchors(anchorMin, anchorMax);
    rect->SetPivot(pivot);
    rect->SetSizeDelta(sizeDelta);
    rect->SetAnchoredPosition(anchoredPosition);
}

} // namespace host::ui
