#include "host/sdl/DirectGeometry.h"

#include <SDL.h>

#include <algorithm>

#include "host/sdl/TriangleRows.h"

namespace host::sdl {

namespace {

bool SameColor(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool SameVertex(const SDL_Vertex& a, const SDL_Vertex& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y &&
           SameColor(a.color, b.color);
}

// SDL numbers a corner equal to one of the previous triangle's as that corner.
int Remap(const int prev[3], int k, const SDL_Vertex* v) {
    if (prev[0] == -1) return k;
    for (int i = 0; i < 3; ++i)
        if (SameVertex(v[prev[i]], v[k])) return prev[i];
    return k;
}

// Whether SDL draws the previous triangle and (k0, k1, k2) as one upright rectangle: they share
// exactly two corners, each names a right angle between the rectangle's extreme corners, and
// all four corners have one colour.
bool IsSdlRectangle(const int prev[3], int k0, int k1, int k2, const SDL_Vertex* v, int& a,
                    int& b) {
    int shared = 0;
    for (int j = 0; j < 3; ++j)
        shared += prev[j] == k0 || prev[j] == k1 || prev[j] == k2;
    if (shared != 2) return false;
    auto x = [&](int k) { return v[k].position.x; };
    auto y = [&](int k) { return v[k].position.y; };
    if (x(k0) <= x(k1) && y(k0) <= y(k1))
        a = (x(k0) <= x(k2) && y(k0) <= y(k2)) ? k0 : k2;
    else
        a = (x(k1) <= x(k2) && y(k1) <= y(k2)) ? k1 : k2;
    if (x(k0) >= x(k1) && y(k0) >= y(k1))
        b = (x(k0) >= x(k2) && y(k0) >= y(k2)) ? k0 : k2;
    else
        b = (x(k1) >= x(k2) && y(k1) >= y(k2)) ? k1 : k2;
    int c = k0 != a && k0 != b ? k0 : k1 != a && k1 != b ? k1 : k2;
    int c2 = prev[0] != a && prev[0] != b   ? prev[0]
             : prev[1] != a && prev[1] != b ? prev[1]
                                            : prev[2];
    auto right = [&](int corner) {
        return (x(a) == x(corner) && y(b) == y(corner)) || (y(a) == y(corner) && x(b) == x(corner));
    };
    if (!right(c) || !right(c2)) return false;
    const SDL_Color& colour = v[a].color;
    return SameColor(colour, v[b].color) && SameColor(colour, v[c].color) &&
           SameColor(colour, v[c2].color);
}

} // namespace

DirectGeometry::DirectGeometry(SDL_Renderer* renderer, SDL_Surface* target)
    : renderer_(renderer), target_(target) {
    // The blending below is the software renderer's for this format, checked pixel by pixel.
    if (target_ && (target_->format->format != SDL_PIXELFORMAT_RGBA32 || SDL_MUSTLOCK(target_)))
        target_ = nullptr;
}

void DirectGeometry::ToSdl(const SDL_Vertex* vertices, size_t count, bool blend) {
    SDL_SetRenderDrawBlendMode(renderer_, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(renderer_, nullptr, vertices, int(count), nullptr, 0);
    queued_ = true;
}

void DirectGeometry::Draw(const SDL_Vertex* v, size_t count, bool blend) {
    count -= count % 3;
    if (!target_) {
        if (count) ToSdl(v, count, blend);
        return;
    }
    // The walk SDL's software renderer makes over a batch: rectangles where it finds them,
    // triangles with shaded corners left to SDL, the rest filled here. A rectangle switches
    // SDL to blending for the rest of the batch.
    int prev[3] = {-1, -1, -1};
    auto triangle = [&](const int k[3]) {
        if (SameColor(v[k[0]].color, v[k[1]].color) && SameColor(v[k[1]].color, v[k[2]].color)) {
            Fill(v[k[0]], v[k[1]], v[k[2]], blend);
        } else {
            SDL_Vertex corners[3] = {v[k[0]], v[k[1]], v[k[2]]};
            ToSdl(corners, 3, blend);
        }
    };
    for (int i = 0; i < int(count); i += 3) {
        int k0 = Remap(prev, i, v), k1 = Remap(prev, i + 1, v), k2 = Remap(prev, i + 2, v);
        if (prev[0] == -1) {
            prev[0] = k0, prev[1] = k1, prev[2] = k2;
            continue;
        }
        int topLeft = 0, bottomRight = 0;
        if (IsSdlRectangle(prev, k0, k1, k2, v, topLeft, bottomRight)) {
            if (FillRect(v[topLeft].position, v[bottomRight].position, v[k0].color)) blend = true;
            prev[0] = -1;
        } else {
            triangle(prev);
            prev[0] = k0, prev[1] = k1, prev[2] = k2;
        }
    }
    if (prev[0] != -1) triangle(prev);
}

void DirectGeometry::Flush() {
    if (!queued_) return;
    SDL_RenderFlush(renderer_);
    queued_ = false;
}

bool DirectGeometry::FillRect(const SDL_FPoint& topLeft, const SDL_FPoint& bottomRight,
                              const SDL_Color& c) {
    // SDL fills these as rectangles, blending whatever the draw mode: the corner cut to whole
    // pixels, the size cut separately (at least one pixel). One without area is skipped.
    float w = bottomRight.x - topLeft.x, h = bottomRight.y - topLeft.y;
    if (w == 0 || h == 0) return false;
    if (c.a == 0) return true;
    int rx = int(topLeft.x), ry = int(topLeft.y);
    int x0 = std::max(rx, 0), x1 = std::min(rx + std::max(int(w), 1), target_->w);
    int y0 = std::max(ry, 0), y1 = std::min(ry + std::max(int(h), 1), target_->h);
    if (x1 <= x0 || y1 <= y0) return true;
    Flush();
    const SDL_PixelFormat* f = target_->format;
    const int rs = f->Rshift, gs = f->Gshift, bs = f->Bshift, as = f->Ashift;
    // Each channel is destination × (255 − alpha) / 255 + source × alpha / 255.
    auto mul = [](Uint32 x, Uint32 y) { return x * y / 255; };
    const Uint32 a = c.a, keep = 255 - a;
    const Uint32 sr = mul(c.r, a), sg = mul(c.g, a), sb = mul(c.b, a);
    const Uint32 opaque = SDL_MapRGBA(f, c.r, c.g, c.b, 255);
    Uint8* row = static_cast<Uint8*>(target_->pixels) + size_t(y0) * size_t(target_->pitch);
    for (int y = y0; y < y1; ++y, row += target_->pitch) {
        Uint32* p = reinterpret_cast<Uint32*>(row) + x0;
        Uint32* end = reinterpret_cast<Uint32*>(row) + x1;
        if (a == 255) {
            std::fill(p, end, opaque);
            continue;
        }
        for (; p < end; ++p) {
            Uint32 d = *p;
            Uint32 r = mul(keep, (d >> rs) & 0xff) + sr;
            Uint32 g = mul(keep, (d >> gs) & 0xff) + sg;
            Uint32 b = mul(keep, (d >> bs) & 0xff) + sb;
            Uint32 al = mul(keep, (d >> as) & 0xff) + a;
            *p = (r << rs) | (g << gs) | (b << bs) | (al << as);
        }
    }
    return true;
}

void DirectGeometry::Fill(const SDL_Vertex& va, const SDL_Vertex& vb, const SDL_Vertex& vc,
                          bool blend) {
    const SDL_Color c = va.color;
    if (blend && c.a == 0) return; // blending nothing leaves every pixel as it was
    TriangleRows rows({va.position.x, va.position.y}, {vb.position.x, vb.position.y},
                      {vc.position.x, vc.position.y}, target_->w, target_->h);
    int y = 0, x0 = 0, x1 = 0;
    if (!rows.Next(y, x0, x1)) return;
    Flush();
    const SDL_PixelFormat* f = target_->format;
    const int rs = f->Rshift, gs = f->Gshift, bs = f->Bshift, as = f->Ashift;
    const Uint32 colour =
        Uint32(c.r) << rs | Uint32(c.g) << gs | Uint32(c.b) << bs | Uint32(c.a) << as;
    const Uint32 a = c.a, keep = 255 - a;
    // Blending: each channel is (source × alpha) / 256 + (destination × (255 − alpha)) / 256,
    // alpha as if the source were opaque; an opaque source replaces the pixel.
    const Uint32 sr = (Uint32(c.r) * a) >> 8, sg = (Uint32(c.g) * a) >> 8,
                 sb = (Uint32(c.b) * a) >> 8, sa = (255u * a) >> 8;
    auto* pixels = static_cast<Uint8*>(target_->pixels);
    do {
        Uint32* row = reinterpret_cast<Uint32*>(pixels + size_t(y) * size_t(target_->pitch));
        Uint32* p = row + x0;
        Uint32* end = row + x1;
        if (!blend || a == 255) {
            std::fill(p, end, colour);
        } else {
            for (; p < end; ++p) {
                Uint32 d = *p;
                Uint32 r = sr + ((((d >> rs) & 0xff) * keep) >> 8);
                Uint32 g = sg + ((((d >> gs) & 0xff) * keep) >> 8);
                Uint32 b = sb + ((((d >> bs) & 0xff) * keep) >> 8);
                Uint32 al = sa + ((((d >> as) & 0xff) * keep) >> 8);
                *p = (r << rs) | (g << gs) | (b << bs) | (al << as);
            }
        }
    } while (rows.Next(y, x0, x1));
}

} // namespace host::sdl
