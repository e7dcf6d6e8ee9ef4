/*
 * Computes how much of an image shows, and which part of its local rectangle that is.
 */
#include "host/ui/widgets/Image.h"

#include "host/ui/tree/RectTransform.h"

namespace host::ui {

float Image::EffectiveFill() const {
    return type == Type::Filled ? Clamp01(fillAmount) : 1.f;
}

Rect Image::FilledRect() const {
    Rect r = rectTransform()->rect();
    if (type != Type::Filled || fillMethod == FillMethod::Radial360) return r;
    float f = EffectiveFill();
    if (fillMethod == FillMethod::Horizontal) {
        float w = r.width * f;
        // At width 200 and fill 0.25 the strip is 50 wide; starting at xMax - 50 pins its right
        // edge.
        return {fillOrigin == 1 ? r.xMax() - w : r.x, r.y, w, r.height};
    }
    float h = r.height * f;
    return {r.x, fillOrigin == 1 ? r.yMax() - h : r.y, r.width, h};
}

} // namespace host::ui
