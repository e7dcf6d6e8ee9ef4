/*
 * Turns a screen size into a canvas scale, either fixed or derived from the ratios to a reference
 * resolution.
 */
#include "host/ui/tree/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace host::ui {

float CanvasScaler::ScaleFor(Vec2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    // Keeps zero out of the divisions and non-positive ratios out of log2.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1;
    float wr = screen.x / referenceResolution.x, hr = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
    case ScreenMatchMode::Expand:
        return std::min(wr, hr);
    case ScreenMatchMode::Shrink:
        return std::max(wr, hr);
    case ScreenMatchMode::MatchWidthOrHeight:
        break;
    }
    float t = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    // Ratios 2 and 0.5 at t = 0.5 have logs 1 and -1, so the scale is 1; a plain average would
    // give 1.25.
    return std::pow(2.f, Lerp(std::log2(wr), std::log2(hr), t));
}

} // namespace host::ui
