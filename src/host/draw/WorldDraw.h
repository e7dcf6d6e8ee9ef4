// Turns the world's render state (models, sprites, lines, particle bursts) into triangles
// seen through the main camera: flat-shaded by one soft directional light, back faces
// culled, sorted far to near. The camera's background colour becomes the clear colour.
#pragma once

#include "host/draw/DrawList.h"
#include "host/engine/EngineFwd.h"

namespace host::draw {

struct WorldDrawStats {
    int models = 0;
    int triangles = 0;
};

// Appends the world to `out` for a window of the given pixel size.
WorldDrawStats DrawWorld(Engine& engine, Vec2 screenSize, DrawList& out);

} // namespace host::draw
