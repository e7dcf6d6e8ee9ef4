/*
 * Builds the unit meshes of the model shapes as triangle lists with one normal per triangle. Box,
 * torus and plane add their faces straight to a Builder, while cylinder, sphere, capsule, cone and
 * coil are profiles turned around the y axis by Lathe(). Make() then has OrientOutward() flip the
 * triangles that face inward, except on the plane. UnitMesh() does all this on its first call and
 * afterwards only looks up the result.
 */
#include "host/draw/Meshes.h"

#include <array>
#include <cmath>

namespace host::draw {

namespace {

Mesh MakeRaw(ModelRenderer::Shape s);

// Collects a mesh while keeping three indices for each normal, in the same order; OrientOutward()
// relies on that to find a triangle's corners.
struct Builder {
    Mesh m;
    int Add(Vec3 p) {
        m.positions.push_back(p);
        return int(m.positions.size()) - 1;
    }
    void Tri(int a, int b, int c) {
        Vec3 pa = m.positions[size_t(a)], pb = m.positions[size_t(b)], pc = m.positions[size_t(c)];
        // Corners that run counter-clockwise as seen by the viewer give a normal towards the
        // viewer; swapping two of them reverses it.
        Vec3 n = (pb - pa).Cross(pc - pa).Normalized();
        m.indices.insert(m.indices.end(), {a, b, c});
        m.normals.push_back(n);
    }
    // The corners must go round the face in order, since it is split along the diagonal from a to
    // c.
    void QuadFace(int a, int b, int c, int d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
};

Mesh Box() {
    Builder b;
    const float h = 0.5f;
    // Faces as (normal axis, sign); corners counter-clockwise seen from outside.
    const std::array<std::array<Vec3, 4>, 6> faces = {{
        {{{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}}},     // +z
        {{{h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}}}, // -z
        {{{h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}}},     // +x
        {{{-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}}}, // -x
        {{{-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}}},     // +y
        {{{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}}}, // -y
    }};
    // The Add() calls in one argument list may run in any order, but each returns the index of its
    // own corner, so the face comes out right. Faces share no corners, which makes 24 positions.
    for (auto& f : faces)
        b.QuadFace(b.Add(f[0]), b.Add(f[1]), b.Add(f[2]), b.Add(f[3]));
    return b.m;
}

// A surface of revolution about y through the profile points (radius, y), bottom to top.
Mesh Lathe(const std::vector<Vec2>& profile, int segments, bool capBottom, bool capTop) {
    Builder b;
    std::vector<std::vector<int>> rings;
    for (Vec2 p : profile) {
        std::vector<int> ring;
        for (int s = 0; s < segments; ++s) {
            float a = 2 * Pi * float(s) / float(segments);
            // The minus on z makes a, bb, c, d below run counter-clockwise seen from outside.
            ring.push_back(b.Add({p.x * std::cos(a), p.y, -p.x * std::sin(a)}));
        }
        rings.push_back(ring);
    }
    for (size_t r = 0; r + 1 < rings.size(); ++r)
        for (int s = 0; s < segments; ++s) {
            // The last segment joins the first: with 20 segments, s = 19 gives n = 0.
            int n = (s + 1) % segments;
            int a = rings[r][size_t(s)], bb = rings[r][size_t(n)];
            int c = rings[r + 1][size_t(n)], d = rings[r + 1][size_t(s)];
            // A ring of radius 0 has all its points in one place, so one half of the quad would
            // have no area and no usable normal. Only the other half is added.
            bool degenerateBottom = profile[r].x < 1e-5f, degenerateTop = profile[r + 1].x < 1e-5f;
            if (degenerateBottom)
                b.Tri(a, c, d);
            else if (degenerateTop)
                b.Tri(a, bb, c);
            else
                b.QuadFace(a, bb, c, d);
        }
    if (capBottom) {
        // A fan around a new centre point. The bottom takes the ring in reverse so that it faces
        // down, the top takes it forwards.
        int centre = b.Add({0, profile.front().y, 0});
        for (int s = 0; s < segments; ++s)
            b.Tri(centre, rings.front()[size_t((s + 1) % segments)], rings.front()[size_t(s)]);
    }
    if (capTop) {
        int centre = b.Add({0, profile.back().y, 0});
        for (int s = 0; s < segments; ++s)
            b.Tri(centre, rings.back()[size_t(s)], rings.back()[size_t((s + 1) % segments)]);
    }
    return b.m;
}

Mesh Sphere(float halfStretch) {
    std::vector<Vec2> profile;
    const int rings = 8;
    for (int i = 0; i <= rings; ++i) {
        float a = -Pi / 2 + Pi * float(i) / rings;
        float y = 0.5f * std::sin(a);
        // Rings 0 to 3 move down and 5 to 8 move up, while the equator, ring 4, stays at y = 0. A
        // halfStretch of 0.25 puts the poles at ±0.75, a height of 1.5.
        y += (i > rings / 2 ? halfStretch : (i < rings / 2 ? -halfStretch : 0));
        profile.push_back({0.5f * std::cos(a), y});
    }
    return Lathe(profile, 14, false, false);
}

// Seven turns of cord: the profile swells and narrows seven times from bottom to top.
Mesh Coil() {
    constexpr int Turns = 7;
    std::vector<Vec2> profile;
    // Even points are narrow and odd ones wide, so the 15 points begin and end narrow, at y = -0.5
    // and 0.5.
    for (int i = 0; i <= Turns * 2; ++i)
        profile.push_back({i % 2 ? 0.5f : 0.43f, -0.5f + float(i) / float(Turns * 2)});
    return Lathe(profile, 14, false, false);
}

Mesh Torus() {
    Builder b;
    const int major = 18, minor = 8;
    // R is the radius of the tube's centre line and r that of the tube, so the ring reaches from
    // 0.3 to 0.5. The tube reference in Make() uses the same 0.4 and must change with R.
    const float R = 0.4f, r = 0.1f;
    std::vector<int> idx;
    for (int i = 0; i < major; ++i)
        for (int j = 0; j < minor; ++j) {
            float u = 2 * Pi * float(i) / major, v = 2 * Pi * float(j) / minor;
            float rr = R + r * std::cos(v);
            idx.push_back(b.Add({rr * std::cos(u), r * std::sin(v), -rr * std::sin(u)}));
        }
    for (int i = 0; i < major; ++i)
        for (int j = 0; j < minor; ++j) {
            int i2 = (i + 1) % major, j2 = (j + 1) % minor;
            b.QuadFace(idx[size_t(i * minor + j)], idx[size_t(i2 * minor + j)],
                       idx[size_t(i2 * minor + j2)], idx[size_t(i * minor + j2)]);
        }
    return b.m;
}

Mesh Plane() {
    Builder b;
    b.QuadFace(b.Add({-0.5f, 0, 0.5f}), b.Add({0.5f, 0, 0.5f}), b.Add({0.5f, 0, -0.5f}),
               b.Add({-0.5f, 0, -0.5f}));
    return b.m;
}

// Makes every triangle face away from its reference point (the centre, or the torus's
// tube), so normals and culling do not depend on how a shape was wound.
template <class Ref> Mesh OrientOutward(Mesh m, Ref reference) {
    for (size_t t = 0; t < m.normals.size(); ++t) {
        int* tri = &m.indices[t * 3];
        Vec3 c = (m.positions[size_t(tri[0])] + m.positions[size_t(tri[1])] +
                  m.positions[size_t(tri[2])]) /
                 3.f;
        // A normal that points towards the reference means the triangle faces inward. Winding and
        // normal have to be turned together to stay in agreement.
        if (m.normals[t].Dot(c - reference(c)) < 0) {
            std::swap(tri[1], tri[2]);
            m.normals[t] = -m.normals[t];
        }
    }
    return m;
}

Mesh Make(ModelRenderer::Shape s) {
    auto centre = [](Vec3) { return Vec3{}; };
    // The nearest point on the tube's centre line: (0.5, 0, 0) gives (0.4, 0, 0). Measured from
    // the middle of the torus instead, the inner side would be turned the wrong way.
    auto tube = [](Vec3 c) {
        Vec3 flat{c.x, 0, c.z};
        return flat.Normalized() * 0.4f;
    };
    // A coil's ridges face up and down as much as out: outward is away from its axis.
    auto axis = [](Vec3 c) { return Vec3{0, c.y, 0}; };
    using S = ModelRenderer::Shape;
    if (s == S::Torus) return OrientOutward(Torus(), tube);
    if (s == S::Coil) return OrientOutward(Coil(), axis);
    // A plane through the origin has no outward side to test, so its own winding decides and it
    // faces up.
    if (s == S::Plane) return Plane();
    return OrientOutward(MakeRaw(s), centre);
}

Mesh MakeRaw(ModelRenderer::Shape s) {
    using S = ModelRenderer::Shape;
    switch (s) {
    case S::Box:
        return Box();
    case S::Cylinder:
        return Lathe({{0.5f, -0.5f}, {0.5f, 0.5f}}, 20, true, true);
    case S::Sphere:
        return Sphere(0);
    case S::Capsule:
        return Sphere(0.25f);
    case S::Plane:
        return Plane();
    case S::Torus:
        return Torus();
    case S::Cone:
        // The top radius is 0, so the sides meet in a point and only the bottom needs a cap.
        return Lathe({{0.5f, -0.5f}, {0.f, 0.5f}}, 20, true, false);
    case S::Coil:
        return Coil();
    }
    return Box();
}

} // namespace

const Mesh& UnitMesh(ModelRenderer::Shape shape) {
    // The entries must stand in the order of the enum's values, which index the array below. A new
    // shape needs an entry here and a larger size.
    static const std::array<Mesh, 8> meshes = {
        Make(ModelRenderer::Shape::Box),    Make(ModelRenderer::Shape::Cylinder),
        Make(ModelRenderer::Shape::Sphere), Make(ModelRenderer::Shape::Capsule),
        Make(ModelRenderer::Shape::Plane),  Make(ModelRenderer::Shape::Torus),
        Make(ModelRenderer::Shape::Cone),   Make(ModelRenderer::Shape::Coil)};
    return meshes[size_t(shape)];
}

} // namespace host::draw
