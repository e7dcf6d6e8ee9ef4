/*
 * Reads and writes the size held by the current engine, with the defaults standing in when there
 * is none.
 */
#include "host/device/Screen.h"

#include <algorithm>

#include "host/engine/Engine.h"

namespace host {

namespace {
Screen* CurrentScreen() {
    Engine* e = Engine::CurrentOrNull();
    return e ? &e->Service<Screen>() : nullptr;
}
} // namespace

int Screen::width() {
    Screen* s = CurrentScreen();
    return s ? s->w : DefaultWidth;
}

int Screen::height() {
    Screen* s = CurrentScreen();
    return s ? s->h : DefaultHeight;
}

void Screen::SetSize(int width, int height) {
    if (Screen* s = CurrentScreen()) {
        // Zero and negative sizes become 1; without an engine nothing is stored.
        s->w = std::max(width, 1);
        s->h = std::max(height, 1);
    }
}

} // namespace host
