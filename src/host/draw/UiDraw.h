// Turns the interface tree into draw items on top of the world: layers by sorting order,
// elements in hierarchy order (later siblings on top), opacity from canvas groups, images
// as coloured shapes and text as laid-out runs for the backend's font renderer.
//
// Sprite names choose a few drawn shapes, since the game ships no bitmaps: a name that
// contains "circle" or "knob" is an ellipse, one that contains "round" a rounded rectangle,
// anything else a plain rectangle.
#pragma once

#include "host/draw/DrawList.h"
#include "host/engine/EngineFwd.h"

namespace host::draw {

// Appends the interface of `engine` for a window of the given pixel size.
void DrawInterface(Engine& engine, Vec2 screenSize, DrawList& out);

} // namespace host::draw
