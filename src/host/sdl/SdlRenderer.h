// Submits a DrawList to an SDL renderer: triangle batches through SDL_RenderGeometry, or
// filled straight into the renderer's target when it is a software surface (DirectGeometry),
// and text runs through SdlText. Works the same on a window and on an offscreen surface.
#pragma once

#include <vector>

#include "host/draw/DrawList.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace host::sdl {

class SdlText;

// The background: the clear colour with a soft vertical light, a little brighter at the top
// and deeper at the bottom. Kept as a texture and remade only when the colour or the size
// changes, since filling a shaded full-screen quad costs the software renderer milliseconds.
class Backdrop {
  public:
    Backdrop() = default;
    ~Backdrop();
    Backdrop(const Backdrop&) = delete;
    Backdrop& operator=(const Backdrop&) = delete;
    void Draw(SDL_Renderer* renderer, Color colour);

  private:
    SDL_Texture* texture_ = nullptr;
    int w_ = 0, h_ = 0;
    Color colour_{-1, -1, -1, -1};
};

// Draws `list` over the backdrop, shifted by `offset` pixels (the vibration nudge).
// `target` is the surface a software `renderer` draws into, or null.
void Submit(SDL_Renderer* renderer, SDL_Surface* target, SdlText& text, Backdrop& backdrop,
            const draw::DrawList& list, Vec2 offset = {});

} // namespace host::sdl
