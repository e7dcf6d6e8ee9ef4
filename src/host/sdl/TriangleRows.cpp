#include "host/sdl/TriangleRows.h"

#include <algorithm>
#include <initializer_list>

namespace host::sdl {

namespace {

// A corner as SDL's software renderer keeps it: cut to whole pixels, then in half pixels.
struct Fixed {
    int x, y;
};

Fixed ToFixed(TriangleRows::Corner p) {
    return {int(p.x) * 2, int(p.y) * 2};
}

long long Cross(Fixed a, Fixed b, long long cx, long long cy) {
    return (long long)(b.x - a.x) * (cy - a.y) - (long long)(b.y - a.y) * (cx - a.x);
}

bool IsTopLeft(Fixed a, Fixed b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// floor(a / b) for b > 0: a floating-point estimate (integer division is slow), made exact.
long long FloorDiv(long long a, long long b) {
    if (a >= 0 && a < b) return 0; // the common case of a small step
    if (a < 0 && a >= -b) return -1;
    long long q = (long long)(double(a) / double(b)); // towards zero, then corrected
    while (q * b > a)
        --q;
    while ((q + 1) * b <= a)
        ++q;
    return q;
}

} // namespace

long long TriangleRows::FloorDivide(long long a, long long b) {
    return FloorDiv(a, b);
}

TriangleRows::TriangleRows(Corner ca, Corner cb, Corner cc, int width, int height) {
    Fixed d0 = ToFixed(ca), d1 = ToFixed(cb), d2 = ToFixed(cc);
    long long area = Cross(d0, d1, d2.x, d2.y);
    if (area == 0) return; // nothing covered
    // The bounding box in whole pixels, within the surface.
    int minX = std::min({d0.x, d1.x, d2.x}), maxX = std::max({d0.x, d1.x, d2.x});
    int minY = std::min({d0.y, d1.y, d2.y}), maxY = std::max({d0.y, d1.y, d2.y});
    int boxX = minX >> 1, boxY = minY >> 1;
    int x1 = std::min(boxX + ((maxX - minX) >> 1), width);
    x0_ = std::max(boxX, 0);
    y_ = std::max(boxY, 0);
    yEnd_ = std::min(boxY + ((maxY - minY) >> 1), height);
    width_ = x1 - x0_;
    if (width_ <= 0 || yEnd_ <= y_) {
        yEnd_ = y_;
        return;
    }
    // Edge functions at the centre of the box's first pixel, plus the top-left rule's bias,
    // with their steps per pixel along a row and per row; inside where all three are >= 0.
    bool clockwise = area > 0;
    long long sign = clockwise ? 1 : -1;
    const long long px = (long long)x0_ * 2 + 1, py = (long long)y_ * 2 + 1;
    auto edge = [&](Fixed from, Fixed to) {
        long long bias = IsTopLeft(from, to, clockwise) ? 0 : -1;
        AddEdge(sign * Cross(from, to, px, py) + bias, sign * 2 * (from.y - to.y),
                sign * 2 * (to.x - from.x));
    };
    top_ = y_;
    edge(d1, d2);
    edge(d2, d0);
    edge(d0, d1);
    // A horizontal edge may have moved the first row down: start the crossings there.
    for (Crossing* c : {from_, to_})
        for (int i = 0; i < 2; ++i)
            c[i].Advance(y_ - top_);
}

void TriangleRows::AddEdge(long long value, long long perPixel, long long perRow) {
    if (perPixel == 0) {
        // A horizontal edge: all of a row or none of it, so it only limits the rows.
        int first = y_, end = yEnd_;
        if (perRow > 0)
            first = int(std::max<long long>(first, top_ - FloorDiv(value, perRow)));
        else if (perRow < 0)
            end = int(std::min<long long>(end, top_ + FloorDiv(value, -perRow) + 1));
        else if (value < 0)
            end = first;
        y_ = first;
        yEnd_ = std::max(first, end);
        return;
    }
    long long divisor = perPixel > 0 ? perPixel : -perPixel;
    long long q = FloorDiv(value, divisor), dq = FloorDiv(perRow, divisor);
    Crossing c{q, value - q * divisor, dq, perRow - dq * divisor, divisor};
    // The x steps of a triangle's edges sum to zero, so at most two share a sign.
    if ((perPixel > 0 ? froms_ : tos_) == 2) return;
    // value + x·perPixel >= 0: from x = -floor(value / perPixel) on, or up to
    // x = floor(value / -perPixel).
    if (perPixel > 0)
        from_[froms_++] = c;
    else
        to_[tos_++] = c;
}

} // namespace host::sdl
