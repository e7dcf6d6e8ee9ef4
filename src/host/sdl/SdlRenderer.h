// Submits a DrawList to an SDL renderer: triangle batches through SDL_RenderGeometry and
// text runs through SdlText. Works the same on a window and on an offscreen surface.
#pragma once

#include <vector>

#include "host/draw/DrawList.h"

struct SDL_Renderer;

namespace host::sdl {

class SdlText;

// Draws `list`, shifted by `offset` pixels (the vibration nudge).
void Submit(SDL_Renderer* renderer, SdlText& text, const draw::DrawList& list, Vec2 offset = {});

} // namespace host::sdl
