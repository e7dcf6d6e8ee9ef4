/*
 * Rasterises shapes and text into one packed buffer, three bytes per pixel, row by row from the
 * top. Each drawing call works out which pixels it touches and how strongly, then passes them to
 * Blend, which clips to the picture and mixes the colour in, so shapes may hang over the border.
 * Later calls paint over earlier ones, so the caller's drawing order decides what stays visible.
 * SavePng writes the buffer as it stands at that moment.
 */
#include "levels/render/Canvas.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_easy_font.h>
#pragma GCC diagnostic pop
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tangle::levels {

Canvas::Canvas(int width, int height, Rgb bg)
    : w_(width), h_(height), px_(static_cast<size_t>(width) * height * 3) {
    for (size_t i = 0; i < px_.size(); i += 3) {
        px_[i] = bg.r;
        px_[i + 1] = bg.g;
        px_[i + 2] = bg.b;
    }
}

// The pixel must lie inside the picture: unlike Blend, this does not check the coordinates.
Rgb Canvas::At(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * w_ + x) * 3;
    return {px_[i], px_[i + 1], px_[i + 2]};
}

void Canvas::Blend(int x, int y, Rgb c, float a) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0) return;
    a = std::min(a, 1.f);
    size_t i = (static_cast<size_t>(y) * w_ + x) * 3;
    px_[i] = static_cast<unsigned char>(px_[i] + (c.r - px_[i]) * a);
    px_[i + 1] = static_cast<unsigned char>(px_[i + 1] + (c.g - px_[i + 1]) * a);
    px_[i + 2] = static_cast<unsigned char>(px_[i + 2] + (c.b - px_[i + 2]) * a);
}

void Canvas::FillRect(int x, int y, int w, int h, Rgb c, float alpha) {
    for (int j = std::max(0, y); j < std::min(h_, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(w_, x + w); ++i)
            Blend(i, j, c, alpha);
}

// The four strips lie inside the rectangle. They overlap at the corners, which does not show
// because they are opaque.
void Canvas::StrokeRect(int x, int y, int w, int h, int t, Rgb c) {
    FillRect(x, y, w, t, c);
    FillRect(x, y + h - t, w, t, c);
    FillRect(x, y, t, h, c);
    FillRect(x + w - t, y, t, h, c);
}

// Shapes are drawn with a one-pixel soft edge so the previews do not look jagged.
void Canvas::FillCircle(float cx, float cy, float r, Rgb c, float alpha) {
    for (int y = static_cast<int>(cy - r - 1); y <= static_cast<int>(cy + r + 1); ++y)
        for (int x = static_cast<int>(cx - r - 1); x <= static_cast<int>(cx + r + 1); ++x) {
            // Distance is taken from the pixel's centre. With r = 5, a pixel is fully covered up
            // to d = 4.5, half at 5 and not at all from 5.5.
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            Blend(x, y, c, alpha * std::clamp(r - d + 0.5f, 0.f, 1.f));
        }
}

void Canvas::Ring(float cx, float cy, float r, float t, Rgb c) {
    for (int y = static_cast<int>(cy - r - 1); y <= static_cast<int>(cy + r + 1); ++y)
        for (int x = static_cast<int>(cx - r - 1); x <= static_cast<int>(cx + r + 1); ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // The band reaches inwards from r, so r is the outer radius. The first factor fades
            // the outer edge and the second the inner one: r = 6 and t = 2.5 cover distances 3.5
            // to 6.
            float cover =
                std::clamp(r - d + 0.5f, 0.f, 1.f) * std::clamp(d - (r - t) + 0.5f, 0.f, 1.f);
            Blend(x, y, c, cover);
        }
}

void Canvas::Line(float x0, float y0, float x1, float y1, float t, Rgb c) {
    float len = std::hypot(x1 - x0, y1 - y0);
    int minX = static_cast<int>(std::min(x0, x1) - t),
        maxX = static_cast<int>(std::max(x0, x1) + t);
    int minY = static_cast<int>(std::min(y0, y1) - t),
        maxY = static_cast<int>(std::max(y0, y1) + t);
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
            float px = x + 0.5f - x0, py = y + 0.5f - y0;
            // Position of the nearest point along the segment, 0 at the start and 1 at the end.
            // Clamping it gives round ends, and a zero-length line becomes a dot instead of
            // dividing by zero.
            float u = len > 0
                          ? std::clamp((px * (x1 - x0) + py * (y1 - y0)) / (len * len), 0.f, 1.f)
                          : 0.f;
            float d = std::hypot(px - u * (x1 - x0), py - u * (y1 - y0));
            Blend(x, y, c, std::clamp(t * 0.5f - d + 0.5f, 0.f, 1.f));
        }
}

void Canvas::Arrow(float cx, float cy, float dx, float dy, float size, Rgb c) {
    // Tip and base corners of an isosceles triangle centred on (cx, cy).
    float tx = cx + dx * size, ty = cy + dy * size;
    // (dx, dy) should have length 1 for size to mean pixels. With size 10 pointing right, the tip
    // is 10 right of the centre, the base 6 left of it, and the base corners 8 above and below.
    float bx = cx - dx * size * 0.6f, by = cy - dy * size * 0.6f;
    float ax = bx - dy * size * 0.8f, ay = by + dx * size * 0.8f;
    float qx = bx + dy * size * 0.8f, qy = by - dx * size * 0.8f;
    auto edge = [](float x0, float y0, float x1, float y1, float x, float y) {
        return (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0);
    };
    int minX = static_cast<int>(std::min({tx, ax, qx})),
        maxX = static_cast<int>(std::max({tx, ax, qx}));
    int minY = static_cast<int>(std::min({ty, ay, qy})),
        maxY = static_cast<int>(std::max({ty, ay, qy}));
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float e0 = edge(tx, ty, ax, ay, px, py), e1 = edge(ax, ay, qx, qy, px, py),
                  e2 = edge(qx, qy, tx, ty, px, py);
            // A point is inside when it lies on the same side of all three edges. Both signs are
            // accepted, so the order of the corners does not matter.
            if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0))
                Blend(x, y, c, 1);
        }
}

void Canvas::Text(int x, int y, const std::string& text, int scale, Rgb c) {
    std::vector<char> buffer(1000 * text.size() + 64);
    std::string copy = text;
    int quads = stb_easy_font_print(0, 0, copy.data(), nullptr, buffer.data(),
                                    static_cast<int>(buffer.size()));
    for (int q = 0; q < quads; ++q) {
        float v[12];
        // A quad takes 64 bytes, four vertices of 16. The first three are enough, since the third
        // is the corner opposite the first.
        std::memcpy(v, buffer.data() + q * 64, sizeof v);
        // Each vertex is x, y, z and a packed colour: 16 bytes.
        float x0 = v[0], y0 = v[1], x1 = v[8], y1 = v[9];
        FillRect(x + static_cast<int>(x0 * scale), y + static_cast<int>(y0 * scale),
                 static_cast<int>((x1 - x0) * scale), static_cast<int>((y1 - y0) * scale), c);
    }
}

int Canvas::TextWidth(const std::string& text, int scale) {
    std::string copy = text;
    return stb_easy_font_width(copy.data()) * scale;
}

bool Canvas::SavePng(const std::string& path, std::string* error) const {
    if (!stbi_write_png(path.c_str(), w_, h_, 3, px_.data(), w_ * 3)) {
        if (error) *error = path + ": cannot write the picture";
        return false;
    }
    return true;
}

} // namespace tangle::levels
