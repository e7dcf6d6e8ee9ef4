#include "host/draw/DrawList.h"

namespace host::draw {

void DrawList::Clear() {
    vertices.clear();
    texts.clear();
    items.clear();
}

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

} // namespace host::draw
