// The pixels SDL's software renderer covers with one triangle, row by row: corners cut to whole
// pixels, a pixel covered when its centre is inside, and the top-left rule for centres on an
// edge (so two triangles sharing an edge cover each pixel once). SDL finds them by testing
// every pixel of the bounding box; this steps each edge's crossing from row to row instead.
#pragma once

#include <algorithm>

namespace host::sdl {

class TriangleRows {
  public:
    struct Corner {
        float x, y;
    };
    // Within a surface of `width` × `height` pixels.
    TriangleRows(Corner a, Corner b, Corner c, int width, int height);

    // The next row with covered pixels: pixels [x0, x1) of row y. False when done.
    bool Next(int& y, int& x0, int& x1) {
        while (y_ < yEnd_) {
            long long lo = std::max({0ll, -from_[0].q, -from_[1].q});
            long long hi = std::min({(long long)width_ - 1, to_[0].q, to_[1].q});
            from_[0].NextRow();
            from_[1].NextRow();
            to_[0].NextRow();
            to_[1].NextRow();
            int row = y_++;
            if (lo <= hi) {
                y = row;
                x0 = x0_ + int(lo);
                x1 = x0_ + int(hi) + 1;
                return true;
            }
        }
        return false;
    }

  private:
    // floor(value / divisor) of an edge, stepped row by row with a remainder.
    struct Crossing {
        // No limit: a triangle has at most two edges of each kind.
        long long q = 1ll << 40, r = 0, dq = 0, dr = 0, divisor = 1;
        void NextRow() {
            q += dq;
            r += dr;
            long long carry = r >= divisor;
            r -= carry * divisor;
            q += carry;
        }
        void Advance(long long rows) {
            if (rows == 0) return;
            r += rows * dr;
            long long carry = FloorDivide(r, divisor);
            r -= carry * divisor;
            q += rows * dq + carry;
        }
    };
    static long long FloorDivide(long long a, long long b);
    void AddEdge(long long value, long long perPixel, long long perRow);

    Crossing from_[2], to_[2]; // edges that start a row's pixels, edges that end them
    int froms_ = 0, tos_ = 0;
    int top_ = 0, y_ = 0, yEnd_ = 0; // the clipped box's first row; the rows left
    int x0_ = 0, width_ = 0;         // the clipped box's first column and width
};

} // namespace host::sdl
