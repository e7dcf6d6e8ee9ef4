/*
 * Resizes its own element to the minimum or preferred size reported by LayoutUtility, one axis per
 * call, and is registered as a layout controller from OnEnable to OnDisable.
 */
#include "host/ui/layout/ContentSizeFitter.h"

#include "host/objects/GameObject.h"
#include "host/ui/UiSystem.h"
#include "host/ui/tree/RectTransform.h"

namespace host::ui {

void ContentSizeFitter::SetLayout(int axis) {
    FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    // Returning before the rectangle is touched leaves this axis to the anchors.
    if (mode == FitMode::Unconstrained) return;
    RectTransform* r = RectTransform::Of(gameObject());
    float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(r, axis)
                                          : LayoutUtility::GetPreferredSize(r, axis);
    r->SetSizeWithCurrentAnchors(RectTransform::Axis(axis), size);
}

void ContentSizeFitter::OnEnable() {
    UiSystem::Of(engine()).AddLayoutController(this);
}

void ContentSizeFitter::OnDisable() {
    UiSystem::Of(engine()).RemoveLayoutController(this);
}

} // namespace host::ui
