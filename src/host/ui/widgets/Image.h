// Image: a rectangle filled with a colour or a named sprite. Filled images show a fraction
// (fillAmount, 0..1) of themselves, growing from fillOrigin along fillMethod: a progress bar's
// fill or a radial timer. Sliced images keep their sprite's borders (drawn by the backend).
#pragma once

#include <string>

#include "host/ui/tree/Graphic.h"

namespace host::ui {

class Image : public ComponentOf<Image, Graphic> {
  public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Horizontal: 0 = from the left, 1 = from the right. Vertical: 0 = bottom, 1 = top.
    // Radial360: 0 = from the bottom, 1 = right, 2 = top, 3 = left (clockwise).

    std::string sprite; // empty: a plain colour
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;

    // fillAmount clamped to 0..1 (0 for images that are not Filled means nothing special).
    float EffectiveFill() const;
    // The part of the rectangle (local units) a Filled horizontal or vertical image covers;
    // the whole rectangle otherwise.
    Rect FilledRect() const;
};

} // namespace host::ui
