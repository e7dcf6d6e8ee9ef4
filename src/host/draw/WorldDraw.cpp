/*
 * Walks the object tree from each root, projects what the renderers describe to window pixels on
 * the CPU, and hands over plain triangles in painting order. DrawWorld builds a View from the main
 * camera and a Collector that borrows it; Collector::Walk composes transforms down the tree and
 * sends each renderer to the method for its kind. Those methods append to one shared triangle
 * list, each triangle carrying a single depth key. Nothing reaches the DrawList until the walk is
 * over, because overlap is settled only by sorting those keys, with no per-pixel depth test here.
 * Small depth offsets therefore decide what covers what when things lie at nearly the same
 * distance.
 */
#include "host/draw/WorldDraw.h"

#include <algorithm>
#include <cmath>

#include "host/draw/Icons.h"
#include "host/draw/Meshes.h"
#include "host/engine/Engine.h"
#include "host/render/Camera.h"
#include "host/render/Render.h"

namespace host::draw {

namespace {

// An affine transform: world = R·S-ish 3×3 part times p, plus t.
struct Affine {
    Vec3 c0{1, 0, 0}, c1{0, 1, 0}, c2{0, 0, 1}, t{};
    Vec3 Apply(Vec3 p) const { return c0 * p.x + c1 * p.y + c2 * p.z + t; }
    Vec3 ApplyDir(Vec3 d) const { return c0 * d.x + c1 * d.y + c2 * d.z; }
    // Scales first, then rotates, then moves: each column is the rotated image of one scaled axis.
    // These are local values, so the result maps into the parent's space.
    static Affine Of(const Transform& tr) {
        Quat q = tr.localRotation();
        Vec3 s = tr.localScale();
        Affine a;
        a.c0 = q * Vec3{s.x, 0, 0};
        a.c1 = q * Vec3{0, s.y, 0};
        a.c2 = q * Vec3{0, 0, s.z};
        a.t = tr.localPosition();
        return a;
    }
    // a * b applies b first, so a parent goes on the left. The inner translation passes through
    // Apply because it is a point; the columns are directions and must not pick up the outer
    // translation.
    Affine operator*(const Affine& o) const {
        return {ApplyDir(o.c0), ApplyDir(o.c1), ApplyDir(o.c2), Apply(o.t)};
    }
};

struct View {
    Vec3 eye;
    // Turns world directions into camera space, where z grows away from the viewer and serves as
    // depth.
    Quat inverse;
    float focal; // pixels per unit at depth 1
    Vec2 size;
    float nearClip;
    // Window pixels (y down) and depth.
    bool Project(Vec3 world, Vec2& out, float& depth) const {
        // Depth is written even on failure, but out is not, so callers must not read the pixel
        // position after false. The near test also comes before the division by v.z.
        Vec3 v = inverse * (world - eye);
        depth = v.z;
        if (v.z < nearClip) return false;
        out = {size.x * 0.5f + v.x / v.z * focal, size.y * 0.5f - v.y / v.z * focal};
        return true;
    }
};

// Vertices are already in window pixels. The one depth orders the whole triangle, and a larger
// value is painted earlier.
struct SortedTri {
    float depth;
    Vertex v[3];
};

// Points from the surface towards the light, so a positive dot product with a normal means lit.
const Vec3 LightDir = Vec3{-0.35f, 1.f, -0.45f}.Normalized();

Color Shade(Color base, Vec3 normal, float alpha) {
    float d = std::max(0.f, normal.Dot(LightDir));
    // Brightness runs from 0.58 for faces turned away from the light to 1.0 for faces square to
    // it. A dot product of 0.5 gives 0.58 + 0.21 = 0.79.
    float k = 0.58f + 0.42f * d;
    return {base.r * k, base.g * k, base.b * k, base.a * alpha};
}

// Lives for one DrawWorld call: view and tris are references to that call's data, and now is the
// engine's game time, which drives cords and bursts.
struct Collector {
    const View& view;
    std::vector<SortedTri>& tris;
    double now;
    WorldDrawStats stats;

    void Model(const ModelRenderer& m, const Affine& world) {
        const Mesh& mesh = UnitMesh(m.shape);
        Affine a = world;
        // The model's own size scales the unit mesh along its local axes. It is applied to a copy
        // of the transform, so children and sibling renderers don't inherit it.
        a.c0 = a.c0 * m.size.x;
        a.c1 = a.c1 * m.size.y;
        a.c2 = a.c2 * m.size.z;
        // Scratch buffers kept between calls to avoid allocating per model. A vertex that fails
        // projection keeps whatever an earlier model left in screen, which is why visible must be
        // checked before use.
        thread_local std::vector<Vec2> screen;
        thread_local std::vector<float> depth;
        thread_local std::vector<char> visible;
        thread_local std::vector<Vec3> worldPos;
        size_t n = mesh.positions.size();
        screen.resize(n);
        depth.resize(n);
        visible.resize(n);
        worldPos.resize(n);
        for (size_t i = 0; i < n; ++i) {
            worldPos[i] = a.Apply(mesh.positions[i]);
            visible[i] = view.Project(worldPos[i], screen[i], depth[i]);
        }
        ++stats.models;
        // A plane has no volume to hide its back, so it is drawn from both sides.
        bool twoSided = m.shape == ModelRenderer::Shape::Plane;
        // The length of normals serves as the triangle count; the shading normal is worked out
        // below from world positions, so it follows rotation and uneven scale.
        for (size_t t = 0; t < mesh.normals.size(); ++t) {
            int i0 = mesh.indices[t * 3], i1 = mesh.indices[t * 3 + 1],
                i2 = mesh.indices[t * 3 + 2];
            // One vertex nearer than the near plane drops the whole triangle; nothing is clipped
            // to the plane.
            if (!visible[size_t(i0)] || !visible[size_t(i1)] || !visible[size_t(i2)]) continue;
            Vec3 wn = (worldPos[size_t(i1)] - worldPos[size_t(i0)])
                          .Cross(worldPos[size_t(i2)] - worldPos[size_t(i0)]);
            Vec3 toEye = view.eye - worldPos[size_t(i0)];
            bool front = wn.Dot(toEye) > 0;
            if (!front && !twoSided) continue;
            // For a plane seen from behind the normal is flipped towards the eye, so the visible
            // side is the one lit.
            Vec3 normal = wn.Normalized() * (front ? 1.f : -1.f);
            Color c = Shade(m.color, normal, m.alpha);
            // Here the bias is added, so a positive depthBias sends the model further back.
            // Billboard subtracts its bias, with the opposite effect.
            float d =
                (depth[size_t(i0)] + depth[size_t(i1)] + depth[size_t(i2)]) / 3.f + m.depthBias;
            tris.push_back(
                {d, {{screen[size_t(i0)], c}, {screen[size_t(i1)], c}, {screen[size_t(i2)], c}}});
            ++stats.triangles;
        }
    }

    // A quad facing the camera, half-extents in world units, turned by `angle` radians.
    void Billboard(Vec3 centre, float halfW, float halfH, Color c, float bias = 0,
                   float angle = 0) {
        Vec2 p;
        float d;
        if (!view.Project(centre, p, d)) return;
        // World size to pixels: with a focal of 900, a half-width of 0.5 at depth 10 becomes 45
        // pixels.
        float sx = halfW / d * view.focal, sy = halfH / d * view.focal;
        Vec2 ax{sx, 0}, ay{0, sy};
        if (angle != 0) {
            float cs = std::cos(angle), sn = std::sin(angle);
            ax = {sx * cs, sx * sn};
            ay = {-sy * sn, sy * cs};
        }
        Vertex a{p - ax - ay, c}, b{p + ax - ay, c}, cc{p + ax + ay, c}, dd{p - ax + ay, c};
        tris.push_back({d - bias, {a, b, cc}});
        tris.push_back({d - bias, {a, cc, dd}});
        stats.triangles += 2;
    }

    void Sprite(const SpriteRenderer& s, const Affine& world) {
        // Column lengths recover the accumulated scale, including that of the parents. Rotation is
        // dropped, since sprites always face the camera.
        Vec3 scale{world.c0.Length(), world.c1.Length(), world.c2.Length()};
        float halfW = s.width * 0.5f * scale.x, halfH = s.height * 0.5f * scale.y;
        const std::vector<Vec2>* icon = IconTriangles(s.sprite);
        if (!icon) {
            Billboard(world.t, halfW, halfH, s.color, 0.01f);
            return;
        }
        Vec2 p;
        float d;
        if (!view.Project(world.t, p, d)) return;
        // The icon's unit square over the billboard's square, y up.
        float side = std::min(halfW, halfH) / d * view.focal * 2;
        Vec2 corner{p.x - side / 2, p.y + side / 2};
        auto at = [&](Vec2 u) { return Vec2{corner.x + u.x * side, corner.y - u.y * side}; };
        for (size_t i = 0; i + 2 < icon->size(); i += 3) {
            tris.push_back({d - 0.01f,
                            {{at((*icon)[i]), s.color},
                             {at((*icon)[i + 1]), s.color},
                             {at((*icon)[i + 2]), s.color}}});
            ++stats.triangles;
        }
    }

    // Points are taken as world positions; the object's own transform plays no part.
    void Line(const LineRenderer& l) {
        size_t n = l.points.size();
        if (n < 2) return;
        if (l.cord) {
            Cord(l);
            return;
        }
        for (size_t i = 0; i + 1 < n; ++i) {
            Vec2 a, b;
            float da, db;
            if (!view.Project(l.points[i], a, da) || !view.Project(l.points[i + 1], b, db))
                continue;
            // Colour advances by point index, not by length: with 5 points the first segment runs
            // from 0 to 0.25 however long it is. The early return for n < 2 keeps n - 1 above
            // zero.
            float f0 = float(i) / float(n - 1), f1 = float(i + 1) / float(n - 1);
            Vec2 dir = b - a;
            float len = dir.Length();
            if (len < 1e-4f) continue;
            Vec2 nrm{-dir.y / len, dir.x / len};
            // The floor of one pixel each side keeps distant lines at least two pixels wide.
            float wa = std::max(1.f, l.width * 0.5f / da * view.focal);
            float wb = std::max(1.f, l.width * 0.5f / db * view.focal);
            Color ca = Tint(l, f0), cb = Tint(l, f1);
            Vertex v0{a + nrm * wa, ca}, v1{a - nrm * wa, ca}, v2{b - nrm * wb, cb},
                v3{b + nrm * wb, cb};
            float d = (da + db) * 0.5f - 0.02f; // lines sit just in front of what they touch
            tris.push_back({d, {v0, v1, v2}});
            tris.push_back({d, {v0, v2, v3}});
            stats.triangles += 2;
        }
    }

    // Emission is added at half strength and capped at 1 per channel; alpha comes from the
    // gradient alone.
    static Color Tint(const LineRenderer& l, float f) {
        Color c = Color::Lerp(l.startColor, l.endColor, f);
        return {std::min(1.f, c.r + l.emissionColor.r * 0.5f),
                std::min(1.f, c.g + l.emissionColor.g * 0.5f),
                std::min(1.f, c.b + l.emissionColor.b * 0.5f), c.a};
    }

    // A cord: one strip through the points (joints mitred, so it bends without gaps), a darker
    // edge, a lit ridge along its upper side, and twists that travel along it with time.
    void Cord(const LineRenderer& l) {
        size_t n = l.points.size();
        thread_local std::vector<Vec2> at, side;
        thread_local std::vector<float> depthOf, halfWidth;
        at.resize(n);
        side.resize(n);
        depthOf.resize(n);
        halfWidth.resize(n);
        // A single point in front of the near plane hides the whole cord, because each joint's
        // direction depends on its neighbours.
        for (size_t i = 0; i < n; ++i)
            if (!view.Project(l.points[i], at[i], depthOf[i])) return;
        for (size_t i = 0; i < n; ++i) {
            // At the ends one of the two differences is zero, so the end takes its only segment's
            // direction. Elsewhere the sum is the step from the previous point to the next, and
            // both adjoining segments share the resulting side vector, which closes the joint.
            Vec2 before = at[i] - at[i == 0 ? 0 : i - 1], after = at[i + 1 < n ? i + 1 : i] - at[i];
            Vec2 dir = before + after;
            float len = dir.Length();
            side[i] = len < 1e-4f ? Vec2{0, -1} : Vec2{-dir.y / len, dir.x / len};
            if (side[i].y > 0) side[i] = side[i] * -1.f; // "up" on screen is the lit side
            halfWidth[i] = std::max(1.5f, l.width * 0.5f / depthOf[i] * view.focal);
        }
        auto shade = [](Color c, float k) { return Color{c.r * k, c.g * k, c.b * k, c.a}; };
        // Fills a lengthwise strip of segment i between two offsets given in half-widths, positive
        // being the upper side. A k up to 1 darkens; above 1 it blends towards white by the
        // excess, so 1.35 is 35% white. A larger lift lowers the depth and paints later.
        auto band = [&](size_t i, float from, float to, float k, float lift) {
            float f0 = float(i) / float(n - 1), f1 = float(i + 1) / float(n - 1);
            Color c0 = shade(Tint(l, f0), k), c1 = shade(Tint(l, f1), k);
            if (k > 1) {
                c0 = Color::Lerp(Tint(l, f0), Color{1, 1, 1, c0.a}, k - 1);
                c1 = Color::Lerp(Tint(l, f1), Color{1, 1, 1, c1.a}, k - 1);
            }
            Vec2 a0 = at[i] + side[i] * (halfWidth[i] * from),
                 a1 = at[i] + side[i] * (halfWidth[i] * to);
            Vec2 b0 = at[i + 1] + side[i + 1] * (halfWidth[i + 1] * from),
                 b1 = at[i + 1] + side[i + 1] * (halfWidth[i + 1] * to);
            float d = (depthOf[i] + depthOf[i + 1]) * 0.5f - 0.02f - lift;
            tris.push_back({d, {{a0, c0}, {a1, c0}, {b1, c1}}});
            tris.push_back({d, {{a0, c0}, {b1, c1}, {b0, c0}}});
            stats.triangles += 2;
        };
        // Twists: a darker diagonal every few pixels, moving along the cord.
        float travelled = float(now) * 40.f;
        // Within a segment the layers stack by lift: dark edge 0, body 0.001, ridge 0.002, then
        // twists at 0.003 (the 0.023 below). Changing one offset can reorder them.
        for (size_t i = 0; i + 1 < n; ++i) {
            band(i, -1.25f, 1.25f, 0.55f, 0);
            band(i, -0.8f, 0.8f, 1.f, 0.001f);
            band(i, 0.25f, 0.65f, 1.35f, 0.002f);
            Vec2 step = at[i + 1] - at[i];
            float len = step.Length();
            if (len < 1e-3f) continue;
            float spacing = std::max(4.f, halfWidth[i] * 1.6f);
            // Marks move 40 pixels per second and wrap at the spacing. With a half-width of 5 the
            // spacing is 8; at 1.3 seconds, 52 mod 8 puts marks at 4, 12, 20 and so on until the
            // segment ends.
            float first = std::fmod(travelled, spacing);
            for (float s = first; s < len; s += spacing) {
                float t = s / len;
                Vec2 c = at[i] + step * t;
                Vec2 sd = side[i] * halfWidth[i] * 0.8f,
                     along = step * (1.f / len) * halfWidth[i] * 0.5f;
                Color k = shade(Tint(l, float(i) / float(n - 1)), 0.7f);
                float d = (depthOf[i] + depthOf[i + 1]) * 0.5f - 0.023f;
                Vec2 p0 = c - sd - along, p1 = c - sd, p2 = c + sd + along, p3 = c + sd;
                tris.push_back({d, {{p0, k}, {p1, k}, {p2, k}}});
                tris.push_back({d, {{p0, k}, {p2, k}, {p3, k}}});
                stats.triangles += 2;
            }
        }
    }

    void Burst(const ParticleBurst& p, const Affine& world) {
        // The lifetime test also guards the division below.
        if (!p.isPlaying() || p.lifetime <= 0) return;
        float age = float(now - p.lastPlayTime) / p.lifetime;
        if (age < 0 || age > 1) return;
        float seconds = age * p.lifetime;
        // No particle state is stored. The seed depends only on the play count and particle count,
        // so each frame of one burst regenerates the same particles, while a replay scatters them
        // differently.
        unsigned seed = unsigned(p.playCount * 7919 + p.count);
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return float((seed >> 8) % 1000) / 1000.f;
        };
        const bool twoColours = p.secondColor.a > 0;
        for (int i = 0; i < p.count; ++i) {
            // Four numbers are drawn per particle in a fixed order, even when turn goes unused.
            // Adding, removing or making a draw conditional shifts the values of those that
            // follow.
            float ang = next() * 6.2832f;
            float speed = 0.5f + next();
            float up = p.rise * (0.5f + next());
            float turn = (next() - 0.5f) * 14.f;
            // Fast at first, slowing as it spreads: a burst rather than a drift.
            float r = speed * p.spread * (1 - (1 - age) * (1 - age));
            Vec3 pos =
                world.t + Vec3{std::cos(ang) * r, up * seconds - p.gravity * seconds * seconds,
                               std::sin(ang) * r};
            Color c = twoColours && (i % 2) ? p.secondColor : p.color;
            // Fades slowly at first: alpha is still 75% at half life and reaches zero at the end.
            c.a *= 1 - age * age;
            float half = p.size * (1 - age * 0.5f);
            float angle = p.spin ? turn * seconds + ang : 0;
            Billboard(pos, half, p.spin ? half * 0.6f : half, c, 0.05f, angle);
        }
    }

    // An inactive object hides its whole subtree. A disabled component is skipped alone, so the
    // children are still visited. Parents are collected before children, which settles the order
    // of equal depths.
    void Walk(GameObject* g, const Affine& parent) {
        if (!g->activeSelf()) return;
        Affine world = parent * Affine::Of(*g->transform());
        for (auto& c : g->components()) {
            if (!c->IsAlive() || !c->enabled()) continue;
            // Most components draw nothing: one cast tells them apart.
            auto* comp = dynamic_cast<Renderer*>(c.get());
            if (!comp) continue;
            if (auto* m = dynamic_cast<ModelRenderer*>(comp))
                Model(*m, world);
            else if (auto* s = dynamic_cast<SpriteRenderer*>(comp))
                Sprite(*s, world);
            else if (auto* l = dynamic_cast<LineRenderer*>(comp))
                Line(*l);
            else if (auto* b = dynamic_cast<ParticleBurst*>(comp))
                Burst(*b, world);
        }
        for (Transform* child : g->transform()->children())
            Walk(child->gameObject(), world);
    }
};

} // namespace

WorldDrawStats DrawWorld(Engine& engine, Vec2 screenSize, DrawList& out) {
    Engine* saved = Engine::CurrentOrNull();
    // Camera::main() takes no engine and so relies on the current one; the previous engine is put
    // back before returning.
    engine.MakeCurrent();
    Camera* cam = Camera::main();
    WorldDrawStats stats;
    // Without a main camera nothing is appended, the clear colour stays as it was, and the stats
    // are zero.
    if (cam) {
        out.clearColor = cam->backgroundColor;
        const Transform* t = cam->transform();
        // The focal length comes from the vertical field of view: 60 degrees at a height of 1080
        // gives 540 / tan(30°), about 935 pixels. The same value serves x, so a wider window shows
        // more to the sides.
        View view{t->position(), t->rotation().Inverse(),
                  screenSize.y * 0.5f / std::tan(cam->fieldOfView * 0.5f * Deg2Rad), screenSize,
                  cam->nearClip};
        // Keeps its capacity between frames, so it has to be cleared before collecting.
        thread_local std::vector<SortedTri> tris;
        tris.clear();
        Collector col{view, tris, engine.Time().time, {}};
        for (GameObject* root : engine.RootObjects())
            col.Walk(root, Affine{});
        // Far to near, ties in the order drawn; sorting small keys moves far less than the
        // triangles themselves.
        thread_local std::vector<std::pair<float, unsigned>> order;
        order.resize(tris.size());
        for (size_t i = 0; i < tris.size(); ++i)
            order[i] = {tris[i].depth, unsigned(i)};
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        // Room is added on top of what out already holds, since the world is appended to it.
        out.vertices.reserve(out.vertices.size() + tris.size() * 3);
        for (const auto& [depth, i] : order)
            out.Triangle(tris[i].v[0], tris[i].v[1], tris[i].v[2]);
        stats = col.stats;
    }
    if (saved) saved->MakeCurrent();
    return stats;
}

} // namespace host::draw
