// GraphicRaycaster: marks an interface layer as one that takes pointer input. The event system
// hits only graphics of layers (canvases sorted on their own) that carry an enabled raycaster,
// or whose root canvas does, so a layer built without one, such as a toast, never takes input
// nor blocks what is below.
#pragma once

#include "host/objects/Component.h"

namespace host::ui {

class GraphicRaycaster : public ComponentOf<GraphicRaycaster> {};

} // namespace host::ui
