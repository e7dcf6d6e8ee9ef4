#include "host/draw/Icons.h"

#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace host::draw {

namespace {

// Builds a shape out of filled pieces, in the unit square.
struct Shape {
    std::vector<Vec2> tris;

    void Tri(Vec2 a, Vec2 b, Vec2 c) { tris.insert(tris.end(), {a, b, c}); }
    void Quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    void Rect(float x0, float y0, float x1, float y1) {
        Quad({x0, y0}, {x1, y0}, {x1, y1}, {x0, y1});
    }
    static Vec2 Polar(Vec2 c, float r, float a) {
        return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
    }
    // A ring between two radii over the angles a0..a1 (radians, counter-clockwise); an inner
    // radius of 0 makes a pie slice.
    void Arc(Vec2 c, float r0, float r1, float a0, float a1, int steps) {
        for (int i = 0; i < steps; ++i) {
            float s = a0 + (a1 - a0) * float(i) / float(steps);
            float e = a0 + (a1 - a0) * float(i + 1) / float(steps);
            if (r0 <= 0)
                Tri(c, Polar(c, r1, s), Polar(c, r1, e));
            else
                Quad(Polar(c, r0, s), Polar(c, r1, s), Polar(c, r1, e), Polar(c, r0, e));
        }
    }
    void Disc(Vec2 c, float r, int steps = 20) { Arc(c, 0, r, 0, 2 * Pi, steps); }
    void Ellipse(Vec2 c, float rx, float ry, float turn, int steps = 16) {
        auto at = [&](float a) {
            float x = rx * std::cos(a), y = ry * std::sin(a);
            return Vec2{c.x + x * std::cos(turn) - y * std::sin(turn),
                        c.y + x * std::sin(turn) + y * std::cos(turn)};
        };
        for (int i = 0; i < steps; ++i)
            Tri(c, at(2 * Pi * float(i) / float(steps)), at(2 * Pi * float(i + 1) / float(steps)));
    }
    // A stroke of half-width w through the points, with round joins and ends.
    void Stroke(const std::vector<Vec2>& points, float w) {
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            Vec2 a = points[i], b = points[i + 1], d = b - a;
            float len = d.Length();
            if (len < 1e-5f) continue;
            Vec2 n{-d.y / len * w, d.x / len * w};
            Quad(a + n, a - n, b - n, b + n);
        }
        for (Vec2 p : points)
            Disc(p, w, 10);
    }
    // An arrowhead with its tip at `tip`, pointing along `dir` (unit), `size` long.
    void Arrowhead(Vec2 tip, Vec2 dir, float size) {
        Vec2 back = tip - dir * size, side{-dir.y * size * 0.75f, dir.x * size * 0.75f};
        Tri(tip, back + side, back - side);
    }
};

constexpr Vec2 Centre{0.5f, 0.5f};

Shape Star() {
    Shape s;
    for (int i = 0; i < 10; ++i) {
        float a0 = Pi / 2 + Pi * float(i) / 5, a1 = Pi / 2 + Pi * float(i + 1) / 5;
        float r0 = i % 2 ? 0.21f : 0.5f, r1 = i % 2 ? 0.5f : 0.21f;
        s.Tri(Centre, Shape::Polar(Centre, r0, a0), Shape::Polar(Centre, r1, a1));
    }
    return s;
}

// Eight teeth around a ring with a hole.
Shape Gear() {
    Shape s;
    constexpr int Teeth = 8;
    std::vector<std::pair<float, float>> rim; // (angle, radius) round the outline
    for (int t = 0; t < Teeth; ++t) {
        float mid = 2 * Pi * float(t) / Teeth, half = Pi / Teeth;
        rim.push_back({mid - half, 0.36f});
        rim.push_back({mid - half * 0.45f, 0.5f});
        rim.push_back({mid + half * 0.45f, 0.5f});
        rim.push_back({mid + half, 0.36f});
    }
    for (size_t i = 0; i < rim.size(); ++i) {
        auto [a0, r0] = rim[i];
        auto [a1, r1] = rim[(i + 1) % rim.size()];
        if (i + 1 == rim.size()) a1 += 2 * Pi;
        s.Quad(Shape::Polar(Centre, 0.16f, a0), Shape::Polar(Centre, r0, a0),
               Shape::Polar(Centre, r1, a1), Shape::Polar(Centre, 0.16f, a1));
    }
    return s;
}

// A prize wheel: a rim, every other slice filled, a hub, and the pointer over the top.
Shape Wheel() {
    Shape s;
    const Vec2 c{0.5f, 0.44f};
    s.Arc(c, 0.36f, 0.44f, 0, 2 * Pi, 32);
    for (int i = 0; i < 8; i += 2)
        s.Arc(c, 0, 0.33f, Pi / 4 * float(i), Pi / 4 * float(i + 1), 4);
    s.Disc(c, 0.09f, 12);
    s.Tri({0.5f, 0.74f}, {0.6f, 0.98f}, {0.4f, 0.98f});
    return s;
}

// A box and its lid, with a gap down the middle where the ribbon goes.
Shape Gift() {
    Shape s;
    s.Rect(0.1f, 0.02f, 0.42f, 0.56f);
    s.Rect(0.58f, 0.02f, 0.9f, 0.56f);
    s.Rect(0.03f, 0.6f, 0.42f, 0.76f);
    s.Rect(0.58f, 0.6f, 0.97f, 0.76f);
    return s;
}

Shape GiftRibbon() {
    Shape s;
    s.Rect(0.42f, 0.02f, 0.58f, 0.76f);
    s.Ellipse({0.36f, 0.86f}, 0.16f, 0.08f, 0.5f);
    s.Ellipse({0.64f, 0.86f}, 0.16f, 0.08f, -0.5f);
    s.Disc({0.5f, 0.8f}, 0.07f, 10);
    return s;
}

// Three quarters of a ring with an arrowhead: start over.
Shape Reload() {
    Shape s;
    s.Arc(Centre, 0.27f, 0.39f, Pi * 0.6f, Pi * 2.35f, 24);
    float a = Pi * 0.6f;
    Vec2 end = Shape::Polar(Centre, 0.33f, a);
    Vec2 along{std::sin(a), -std::cos(a)}; // the arc's direction at its start, reversed
    s.Arrowhead(end + along * 0.2f, along, 0.22f);
    return s;
}

// Two arrows that cross: things change places.
Shape Shuffle() {
    Shape s;
    s.Stroke({{0.08f, 0.28f}, {0.32f, 0.28f}, {0.62f, 0.72f}, {0.76f, 0.72f}}, 0.06f);
    s.Stroke({{0.08f, 0.72f}, {0.32f, 0.72f}, {0.62f, 0.28f}, {0.76f, 0.28f}}, 0.06f);
    s.Arrowhead({0.96f, 0.72f}, {1, 0}, 0.22f);
    s.Arrowhead({0.96f, 0.28f}, {1, 0}, 0.22f);
    return s;
}

Shape Check() {
    Shape s;
    s.Stroke({{0.14f, 0.52f}, {0.4f, 0.24f}, {0.86f, 0.78f}}, 0.08f);
    return s;
}

// Two beamed notes.
Shape Note() {
    Shape s;
    s.Ellipse({0.3f, 0.22f}, 0.15f, 0.11f, 0.35f);
    s.Ellipse({0.74f, 0.32f}, 0.15f, 0.11f, 0.35f);
    s.Rect(0.38f, 0.25f, 0.45f, 0.84f);
    s.Rect(0.82f, 0.35f, 0.89f, 0.94f);
    s.Quad({0.38f, 0.72f}, {0.89f, 0.82f}, {0.89f, 0.96f}, {0.38f, 0.86f});
    return s;
}

// A question mark: a hook and a dot.
Shape Question() {
    Shape s;
    s.Arc({0.5f, 0.66f}, 0.13f, 0.26f, -Pi * 0.5f, Pi * 1.05f, 14);
    s.Rect(0.43f, 0.3f, 0.57f, 0.42f);
    s.Disc({0.5f, 0.12f}, 0.1f, 12);
    return s;
}

// A key: a round bow with a hole, a shaft and two teeth.
Shape KeyShape() {
    Shape s;
    s.Arc({0.3f, 0.62f}, 0.09f, 0.25f, 0, 2 * Pi, 18);
    s.Rect(0.5f, 0.56f, 0.96f, 0.68f);
    s.Rect(0.8f, 0.38f, 0.9f, 0.58f);
    s.Rect(0.64f, 0.42f, 0.73f, 0.58f);
    return s;
}

// A padlock's body and, apart so each can take its own colour, its shackle and keyhole.
Shape PadlockBody() {
    Shape s;
    s.Rect(0.14f, 0.06f, 0.86f, 0.52f);
    s.Rect(0.1f, 0.1f, 0.9f, 0.48f);
    return s;
}

Shape PadlockShackle() {
    Shape s;
    s.Arc({0.5f, 0.6f}, 0.17f, 0.27f, 0, Pi, 14);
    s.Rect(0.23f, 0.48f, 0.33f, 0.6f);
    s.Rect(0.67f, 0.48f, 0.77f, 0.6f);
    return s;
}

// A keyhole: a round top over a flared slot, where the padlock's body is.
Shape PadlockKeyhole() {
    Shape s;
    s.Disc({0.5f, 0.34f}, 0.07f, 12);
    s.Quad({0.46f, 0.31f}, {0.54f, 0.31f}, {0.57f, 0.15f}, {0.43f, 0.15f});
    return s;
}

Shape Bead() {
    Shape s;
    s.Disc(Centre, 0.5f, 12);
    return s;
}

// The light caught on a bead, up and to the left.
Shape Shine() {
    Shape s;
    s.Ellipse({0.36f, 0.66f}, 0.16f, 0.11f, 0.6f, 10);
    return s;
}

Shape Plus() {
    Shape s;
    s.Rect(0.4f, 0.1f, 0.6f, 0.9f);
    s.Rect(0.1f, 0.4f, 0.9f, 0.6f);
    return s;
}

} // namespace

const std::vector<Vec2>* IconTriangles(std::string_view sprite) {
    if (sprite.substr(0, IconPrefix.size()) != IconPrefix) return nullptr;
    static const std::map<std::string, std::vector<Vec2>, std::less<>> icons = {
        {"star", Star().tris},
        {"gear", Gear().tris},
        {"wheel", Wheel().tris},
        {"gift", Gift().tris},
        {"gift-ribbon", GiftRibbon().tris},
        {"reload", Reload().tris},
        {"shuffle", Shuffle().tris},
        {"check", Check().tris},
        {"note", Note().tris},
        {"plus", Plus().tris},
        {"question", Question().tris},
        {"bead", Bead().tris},
        {"shine", Shine().tris},
        {"key", KeyShape().tris},
        {"padlock", PadlockBody().tris},
        {"padlock-shackle", PadlockShackle().tris},
        {"padlock-keyhole", PadlockKeyhole().tris},
    };
    auto it = icons.find(sprite.substr(IconPrefix.size()));
    return it == icons.end() ? nullptr : &it->second;
}

} // namespace host::draw
