// CanvasScaler: how a screen-space canvas's units map to pixels. With ScaleWithScreenSize the
// scale blends the width and height ratios to the reference resolution in log space:
//   scale = 2 ^ lerp(log2(w / refW), log2(h / refH), matchWidthOrHeight)
// (Expand takes the smaller ratio, Shrink the larger). The defaults are this game's layout:
// reference 1080 × 1920, match 0.5.
#pragma once

#include "host/Math.h"
#include "host/objects/Component.h"

namespace host::ui {

class CanvasScaler : public ComponentOf<CanvasScaler> {
  public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    static constexpr Vec2 DefaultReferenceResolution{1080, 1920};

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    float scaleFactor = 1; // ConstantPixelSize
    Vec2 referenceResolution = DefaultReferenceResolution;
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.5f;

    // The scale for a screen of the given size in pixels.
    float ScaleFor(Vec2 screenSize) const;
};

} // namespace host::ui
