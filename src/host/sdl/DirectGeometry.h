// Triangle batches drawn into a software renderer's own target surface, row by row, instead of
// through SDL_RenderGeometry. SDL's software path tests every pixel of each triangle's bounding
// box and blends each translucent triangle through a surface made for it, which cost most of a
// frame; this fills the same pixels (corners cut to whole pixels, pixel-centre samples, the
// top-left rule) and blends with the same arithmetic, so the picture is the same to the byte.
// What SDL turns into rectangles (two triangles in a row forming an upright rectangle of one
// colour) is filled as SDL fills rectangles; triangles with shaded corners are still handed to
// SDL, in order.
#pragma once

#include <cstddef>

struct SDL_Color;
struct SDL_FPoint;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Vertex;

namespace host::sdl {

class DirectGeometry {
  public:
    // `target` is what `renderer` draws into; null, or a format whose arithmetic is not
    // reproduced here, leaves every triangle to SDL.
    DirectGeometry(SDL_Renderer* renderer, SDL_Surface* target);

    bool direct() const { return target_ != nullptr; }
    // Draws `count` vertices (three per triangle) as SDL_RenderGeometry would with the draw
    // blend mode set to blend or none.
    void Draw(const SDL_Vertex* vertices, size_t count, bool blend);
    // Call after any other drawing through the renderer, so it lands before the next fill.
    void NoteQueued() { queued_ = true; }

  private:
    void Flush();
    // False for a rectangle without area, which SDL skips without changing its draw mode.
    bool FillRect(const SDL_FPoint& topLeft, const SDL_FPoint& bottomRight,
                  const SDL_Color& colour);
    void Fill(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, bool blend);
    void ToSdl(const SDL_Vertex* vertices, size_t count, bool blend);

    SDL_Renderer* renderer_;
    SDL_Surface* target_;
    bool queued_ = true;
};

} // namespace host::sdl
