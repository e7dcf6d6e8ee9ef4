// RectMask2D: clips everything below its element to the element's rectangle, for drawing and
// for the pointer alike (a scroll view's viewport).
#pragma once

#include "host/objects/Component.h"

namespace host::ui {

class RectMask2D : public ComponentOf<RectMask2D> {};

} // namespace host::ui
