// LayerWalk: the graphics of one interface layer in drawing order (parents before children,
// earlier siblings before later ones), each with the clip rectangle of the masks above it.
// Inactive subtrees, disabled graphics and nested canvases that sort on their own (they are
// layers of their own) are left out. Hit testing and the draw pass share this one order.
#pragma once

#include <functional>

#include "host/ui/tree/Rect.h"

namespace host::ui {

class Canvas;
class Graphic;

struct DrawnGraphic {
    Graphic* graphic;
    bool clipped; // a mask is above it
    Rect clip;    // screen pixels, when clipped
};

void WalkLayer(Canvas* layer, const std::function<void(const DrawnGraphic&)>& visit);

} // namespace host::ui
