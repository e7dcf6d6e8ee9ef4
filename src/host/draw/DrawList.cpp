/*
 * Collects triangles and text in drawing order. Vertices and texts live in their own arrays, and
 * items records how they interleave: neighbouring triangles share one batch, and a text closes it.
 * ClipSince takes back the newest triangles, cuts them and adds the pieces again through Triangle,
 * so the batches stay in step with the vertices.
 */
#include "host/draw/DrawList.h"

namespace host::draw {

void DrawList::Clear() {
    vertices.clear();
    texts.clear();
    items.clear();
}

// Call after the vertices are pushed, since a new batch starts at size minus added. Six vertices,
// a text and three more give batches (0, 6) and (6, 3).
void DrawList::Extend(size_t added) {
    if (items.empty() || items.back().kind != Item::Kind::Triangles)
        items.push_back({Item::Kind::Triangles, vertices.size() - added, 0, 0});
    items.back().count += added;
}

void DrawList::Triangle(const Vertex& a, const Vertex& b, const Vertex& c) {
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    Extend(3);
}

void DrawList::Quad(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, Color color) {
    Triangle({p0, color}, {p1, color}, {p2, color});
    Triangle({p0, color}, {p2, color}, {p3, color});
}

void DrawList::Rect(float x0, float y0, float x1, float y1, Color color) {
    Quad({x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, color);
}

void DrawList::Text(TextItem t) {
    texts.push_back(std::move(t));
    items.push_back({Item::Kind::Text, 0, 0, texts.size() - 1});
}

namespace {

// One edge of the clip rectangle: keeps the side where inside() holds.
template <class Inside, class Cross>
std::vector<Vertex> ClipEdge(const std::vector<Vertex>& poly, Inside inside, Cross cross) {
    // Walks the polygon's edges, keeping each start point that is inside and adding a point where
    // an edge crosses the line. The crossing is computed only when the ends lie on different
    // sides, so its divisor is not zero. With x0 = 0, an edge from x = -10 to 30 crosses at t =
    // 0.25, and the colour is blended by the same t.
    std::vector<Vertex> out;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vertex& a = poly[i];
        const Vertex& b = poly[(i + 1) % poly.size()];
        bool ia = inside(a.pos), ib = inside(b.pos);
        if (ia) out.push_back(a);
        if (ia != ib) {
            float t = cross(a.pos, b.pos);
            out.push_back({a.pos + (b.pos - a.pos) * t, Color::Lerp(a.color, b.color, t)});
        }
    }
    return out;
}

} // namespace

// Only the last item is shortened, so call this before adding a text after the triangles to be
// clipped.
void DrawList::ClipSince(size_t first, float x0, float y0, float x1, float y1) {
    if (first >= vertices.size()) return;
    std::vector<Vertex> tris(vertices.begin() + long(first), vertices.end());
    size_t removed = vertices.size() - first;
    vertices.resize(first);
    if (!items.empty() && items.back().kind == Item::Kind::Triangles) {
        items.back().count -= std::min(items.back().count, removed);
        // An emptied batch must go, as the triangle may be cut away entirely and leave nothing to
        // refill it.
        if (items.back().count == 0) items.pop_back();
    }
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        std::vector<Vertex> poly = {tris[i], tris[i + 1], tris[i + 2]};
        poly = ClipEdge(
            poly, [&](Vec2 p) { return p.x >= x0; },
            [&](Vec2 a, Vec2 b) { return (x0 - a.x) / (b.x - a.x); });
        poly = ClipEdge(
            poly, [&](Vec2 p) { return p.x <= x1; },
            [&](Vec2 a, Vec2 b) { return (x1 - a.x) / (b.x - a.x); });
        poly = ClipEdge(
            poly, [&](Vec2 p) { return p.y >= y0; },
            [&](Vec2 a, Vec2 b) { return (y0 - a.y) / (b.y - a.y); });
        poly = ClipEdge(
            poly, [&](Vec2 p) { return p.y <= y1; },
            [&](Vec2 a, Vec2 b) { return (y1 - a.y) / (b.y - a.y); });
        // Splits the remaining convex polygon into a fan: four points give (0, 1, 2) and (0, 2,
        // 3), fewer than three give nothing.
        for (size_t k = 1; k + 1 < poly.size(); ++k)
            Triangle(poly[0], poly[k], poly[k + 1]);
    }
}

} // namespace host::draw
