#include "host/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>

#include "host/sdl/SdlText.h"

namespace host::sdl {

namespace {
Uint8 Byte(float v) {
    return Uint8(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}
} // namespace

void Submit(SDL_Renderer* renderer, SdlText& text, const draw::DrawList& list, Vec2 offset) {
    // The background is the clear colour with a soft vertical light: a little brighter at the
    // top, a little deeper at the bottom.
    const Color& bg = list.clearColor;
    SDL_SetRenderDrawColor(renderer, Byte(bg.r), Byte(bg.g), Byte(bg.b), 255);
    SDL_RenderClear(renderer);
    {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        auto shade = [&](float k) {
            return SDL_Color{Byte(bg.r * k + (k > 1 ? (k - 1) * 0.5f : 0)),
                             Byte(bg.g * k + (k > 1 ? (k - 1) * 0.5f : 0)),
                             Byte(bg.b * k + (k > 1 ? (k - 1) * 0.5f : 0)), 255};
        };
        SDL_Color top = shade(1.12f), bottom = shade(0.82f);
        SDL_Vertex quad[6] = {{{0, 0}, top, {0, 0}},
                              {{float(w), 0}, top, {0, 0}},
                              {{float(w), float(h)}, bottom, {0, 0}},
                              {{0, 0}, top, {0, 0}},
                              {{float(w), float(h)}, bottom, {0, 0}},
                              {{0, float(h)}, bottom, {0, 0}}};
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_RenderGeometry(renderer, nullptr, quad, 6, nullptr, 0);
    }
    thread_local std::vector<SDL_Vertex> verts;
    for (const draw::Item& item : list.items) {
        if (item.kind == draw::Item::Kind::Triangles) {
            // Opaque runs are drawn without blending, which the software renderer fills much
            // faster; translucent runs blend.
            size_t i = 0;
            while (i < item.count) {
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
                SDL_SetRenderDrawBlendMode(renderer,
                                           opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                SDL_RenderGeometry(renderer, nullptr, verts.data(), int(verts.size()), nullptr, 0);
                i += run;
            }
        } else {
            const draw::TextItem& t = list.texts[item.text];
            bool clipped =
                t.clipX0 > -1e8f || t.clipY0 > -1e8f || t.clipX1 < 1e8f || t.clipY1 < 1e8f;
            if (clipped) {
                int w = 0, h = 0;
                SDL_GetRendererOutputSize(renderer, &w, &h);
                float x0 = std::max(0.f, t.clipX0 + offset.x),
                      y0 = std::max(0.f, t.clipY0 + offset.y);
                float x1 = std::min(float(w), t.clipX1 + offset.x),
                      y1 = std::min(float(h), t.clipY1 + offset.y);
                if (x1 <= x0 || y1 <= y0) continue;
                SDL_Rect clip{int(x0), int(y0), int(x1 - x0 + 0.999f), int(y1 - y0 + 0.999f)};
                SDL_RenderSetClipRect(renderer, &clip);
            }
            // Light text gets a soft shadow so it reads on every background colour.
            float luminance = 0.3f * t.color.r + 0.59f * t.color.g + 0.11f * t.color.b;
            if (luminance > 0.6f) {
                float d = std::max(1.f, t.size * 0.06f);
                text.Draw(renderer, t.text, int(t.size + 0.5f), t.bold, t.italic,
                          {0, 0, 0, 0.35f * t.color.a}, t.origin.x + offset.x + d * 0.5f,
                          t.origin.y + offset.y + d);
            }
            text.Draw(renderer, t.text, int(t.size + 0.5f), t.bold, t.italic, t.color,
                      t.origin.x + offset.x, t.origin.y + offset.y);
            if (clipped) SDL_RenderSetClipRect(renderer, nullptr);
        }
    }
}

} // namespace host::sdl
