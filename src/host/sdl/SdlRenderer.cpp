/*
 * Turns a finished draw list into pixels: first a shaded backdrop in the clear colour, then the
 * list's items in order. The backdrop is computed per pixel once and kept as a texture until the
 * size or colour changes. Triangles go through DirectGeometry in runs of equal opacity, while text
 * goes through the renderer, so the geometry has to be told after each text that other drawing
 * came in between.
 */
#include "host/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/sdl/DirectGeometry.h"
#include "host/sdl/SdlText.h"

namespace host::sdl {

namespace {
// Rounds to nearest after clamping, so 0.5 becomes 128.
Uint8 Byte(float v) {
    return Uint8(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

// How lit the backdrop is at a pixel, as a factor on its colour: lighter at the top, a soft
// glow behind the middle of the screen, darker corners, and a faint woven pattern. Never
// lighter than the top of the plain gradient it replaced, so colours keep their contrast on it.
float BackdropLight(float x, float y, float w, float h) {
    // Both run from 0 to 1 across the screen; the floor of 1 avoids dividing by zero when a side
    // is one pixel long.
    float u = x / std::max(1.f, w - 1), v = y / std::max(1.f, h - 1);
    float k = 1.02f - 0.24f * v;
    // Scaling by w / h measures dx in screen heights like dy, which keeps the glow round on a tall
    // screen. Its centre lies 32% down from the top.
    float dx = (u - 0.5f) * w / h, dy = v - 0.32f;
    k += 0.1f * std::exp(-(dx * dx + dy * dy) / (2 * 0.3f * 0.3f));
    // Darkening starts 0.4 from the middle. A corner is about 0.707 away, so its edge is 0.307 and
    // it loses about 0.085.
    float edge = std::max(0.f, std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) - 0.4f);
    k -= 0.9f * edge * edge;
    constexpr float Weave = 2 * 3.14159265f / 48; // one diamond every 48 pixels
    float a = 0.5f + 0.5f * std::sin((x + y) * Weave), b = 0.5f + 0.5f * std::sin((x - y) * Weave);
    // The product of the two waves lies in 0..1, so the weave shifts the light by -0.01 to +0.03.
    k += 0.04f * a * b - 0.01f;
    return std::min(k, 1.12f);
}
} // namespace

Backdrop::~Backdrop() {
    if (texture_) SDL_DestroyTexture(texture_);
}

void Backdrop::Draw(SDL_Renderer* renderer, Color c) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    if (w <= 0 || h <= 0) return;
    if (!texture_ || w != w_ || h != h_ || !(c == colour_)) {
        // A new colour can be written into the existing texture; a new size needs another one.
        if (texture_ && (w != w_ || h != h_)) {
            SDL_DestroyTexture(texture_);
            texture_ = nullptr;
        }
        if (!texture_)
            texture_ =
                SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
        // Without a texture the plain colour still fills the screen, and the next call tries
        // again.
        if (!texture_) {
            SDL_SetRenderDrawColor(renderer, Byte(c.r), Byte(c.g), Byte(c.b), 255);
            SDL_RenderClear(renderer);
            return;
        }
        std::vector<Uint8> pixels(size_t(w) * size_t(h) * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float k = BackdropLight(float(x), float(y), float(w), float(h));
                // Multiplying alone cannot lighten a channel near zero, so half of the excess is
                // added to all three. At k = 1.04 the lift is 0.02, and a channel of 0.2 goes from
                // 51 to 58.
                float lift = k > 1 ? (k - 1) * 0.5f : 0;
                Uint8 px[4] = {Byte(c.r * k + lift), Byte(c.g * k + lift), Byte(c.b * k + lift),
                               255};
                std::memcpy(&pixels[(size_t(y) * size_t(w) + size_t(x)) * 4], px, 4);
            }
        SDL_UpdateTexture(texture_, nullptr, pixels.data(), w * 4);
        // The backdrop covers the whole target without blending, so no separate clear is needed.
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        w_ = w;
        h_ = h;
        colour_ = c;
    }
    SDL_RenderCopy(renderer, texture_, nullptr, nullptr);
}

void Submit(SDL_Renderer* renderer, SDL_Surface* target, SdlText& text, Backdrop& backdrop,
            const draw::DrawList& list, Vec2 offset) {
    // Made anew for each picture. It starts out assuming queued drawing, so the backdrop needs no
    // NoteQueued call.
    DirectGeometry geometry(renderer, target);
    // The backdrop does not take the offset, so a nudge bares no edge of the screen.
    backdrop.Draw(renderer, list.clearColor);
    // Kept between calls to reuse its memory; it is emptied before each run.
    thread_local std::vector<SDL_Vertex> verts;
    for (const draw::Item& item : list.items) {
        if (item.kind == draw::Item::Kind::Triangles) {
            // Opaque runs are drawn without blending, which the software renderer fills much
            // faster; translucent runs blend.
            size_t i = 0;
            while (i < item.count) {
                // The first corner decides for its whole triangle. Triangles with alphas 1, 1 and
                // 0.5 give a run of six vertices without blending and then one of three with it,
                // so the drawing order is kept.
                bool opaque = list.vertices[item.first + i].color.a >= 0.999f;
                size_t run = 0;
                verts.clear();
                while (i + run < item.count &&
                       (list.vertices[item.first + i + run].color.a >= 0.999f) == opaque) {
                    for (size_t k = 0; k < 3 && i + run + k < item.count; ++k) {
                        const draw::Vertex& v = list.vertices[item.first + i + run + k];
                        SDL_Vertex sv;
                        sv.position = {v.pos.x + offset.x, v.pos.y + offset.y};
                        sv.color = {Byte(v.color.r), Byte(v.color.g), Byte(v.color.b),
                                    Byte(v.color.a)};
                        sv.tex_coord = {0, 0};
                        verts.push_back(sv);
                    }
                    run += 3;
                }
                geometry.Draw(verts.data(), verts.size(), !opaque);
                i += run;
            }
        } else {
            const draw::TextItem& t = list.texts[item.text];
            // Limits at or beyond 1e8 either way stand for a side without clipping.
            bool clipped =
                t.clipX0 > -1e8f || t.clipY0 > -1e8f || t.clipX1 < 1e8f || t.clipY1 < 1e8f;
            if (clipped) {
                int w = 0, h = 0;
                SDL_GetRendererOutputSize(renderer, &w, &h);
                float x0 = std::max(0.f, t.clipX0 + offset.x),
                      y0 = std::max(0.f, t.clipY0 + offset.y);
                float x1 = std::min(float(w), t.clipX1 + offset.x),
                      y1 = std::min(float(h), t.clipY1 + offset.y);
                // Nothing would show, and skipping before the clip is set leaves nothing to undo.
                if (x1 <= x0 || y1 <= y0) continue;
                SDL_Rect clip{int(x0), int(y0), int(x1 - x0 + 0.999f), int(y1 - y0 + 0.999f)};
                SDL_RenderSetClipRect(renderer, &clip);
            }
            // Light text gets a soft shadow so it reads on every background colour.
            float luminance = 0.3f * t.color.r + 0.59f * t.color.g + 0.11f * t.color.b;
            // Pure yellow has a luminance of 0.89 and gets a shadow; pure red, at 0.3, does not.
            if (luminance > 0.6f) {
                // At size 40 the shadow falls 2.4 pixels down and 1.2 to the right; small text
                // keeps at least 1 down.
                float d = std::max(1.f, t.size * 0.06f);
                text.Draw(renderer, t.text, int(t.size + 0.5f), t.bold, t.italic,
                          {0, 0, 0, 0.35f * t.color.a}, t.origin.x + offset.x + d * 0.5f,
                          t.origin.y + offset.y + d);
            }
            text.Draw(renderer, t.text, int(t.size + 0.5f), t.bold, t.italic, t.color,
                      t.origin.x + offset.x, t.origin.y + offset.y);
            // The clip belongs to the renderer and would otherwise cut the items that follow.
            if (clipped) SDL_RenderSetClipRect(renderer, nullptr);
            geometry.NoteQueued();
        }
    }
}

} // namespace host::sdl
