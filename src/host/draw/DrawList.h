// DrawList: what one frame looks like, as flat 2D primitives in window pixels (origin at
// the top-left, y down), back to front. The world and the interface are turned into a
// DrawList headless (so tests can inspect it); the SDL backend only submits it.
#pragma once

#include <string>
#include <vector>

#include "host/Math.h"

namespace host::draw {

struct Vertex {
    Vec2 pos;
    Color color;
};

// A text run to be drawn by the backend's font renderer, clipped to `clip`.
struct TextItem {
    std::string text;
    std::string font;
    float size = 14;
    bool bold = false;
    bool italic = false;
    Color color;
    Vec2 origin; // top-left of the first line, pixels
    float clipX0 = -1e9f, clipY0 = -1e9f, clipX1 = 1e9f, clipY1 = 1e9f; // no clip by default
};

// Items are drawn in order: triangle batches and text runs interleave.
struct Item {
    enum class Kind { Triangles, Text } kind = Kind::Triangles;
    size_t first = 0, count = 0; // vertices of a triangle batch
    size_t text = 0;             // index into texts
};

class DrawList {
  public:
    Color clearColor{0, 0, 0, 1};
    std::vector<Vertex> vertices;
    std::vector<TextItem> texts;
    std::vector<Item> items;

    void Clear();
    void Triangle(const Vertex& a, const Vertex& b, const Vertex& c);
    void Quad(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, Color color); // corners in order
    void Rect(float x0, float y0, float x1, float y1, Color color);
    void Text(TextItem t);
    // Clips the triangles added from vertex `first` on to a rectangle (window pixels).
    void ClipSince(size_t first, float x0, float y0, float x1, float y1);

  private:
    void Extend(size_t added);
};

} // namespace host::draw
