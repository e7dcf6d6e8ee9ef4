// Unit meshes of the basic model shapes, centred at the origin, about one unit across
// (a Box is ±0.5; a Cylinder and a Coil have radius 0.5 and height 1 along y). Built once,
// shared.
#pragma once

#include <vector>

#include "host/Math.h"
#include "host/render/Render.h"

namespace host::draw {

struct Mesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals; // one per triangle
    std::vector<int> indices;  // three per triangle, counter-clockwise seen from outside
};

const Mesh& UnitMesh(ModelRenderer::Shape shape);

} // namespace host::draw
