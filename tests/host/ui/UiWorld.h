// A small interface world for tests: an engine, a screen of 1080 × 1920 pixels (so canvas
// units are pixels), one input-taking canvas, an event system, and pointer helpers that go
// through host::Input like a real backend.
#pragma once

#include "host/device/Screen.h"
#include "host/engine/Engine.h"
#include "host/input/Input.h"
#include "host/ui/builder/Ui.h"
#include "host/ui/events/EventSystem.h"
#include "host/ui/tree/Canvas.h"
#include "host/ui/tree/RectTransform.h"

namespace uitest {

// The centre of the default screen.
inline const host::Vec2 Middle{540, 960};

struct UiWorld {
    host::Engine engine;
    host::GameObject* canvas = nullptr;

    explicit UiWorld(int width = 1080, int height = 1920) {
        host::Screen::SetSize(width, height);
        canvas = host::ui::Ui::Canvas("Canvas", 0);
        host::ui::Ui::EnsureEventSystem();
    }
    void Frame() { engine.Step(1 / 60.f); }
    void Post(host::PointerEvent::Type type, host::Vec2 at, float scroll = 0) {
        host::Input::PostPointer({type, at, scroll});
    }
    void Press(host::Vec2 at) {
        Post(host::PointerEvent::Type::Down, at);
        Frame();
    }
    void Release(host::Vec2 at) {
        Post(host::PointerEvent::Type::Up, at);
        Frame();
    }
    void Tap(host::Vec2 at) {
        Post(host::PointerEvent::Type::Down, at);
        Post(host::PointerEvent::Type::Up, at);
        Frame();
    }
    void Drag(host::Vec2 from, host::Vec2 to, int steps = 4) {
        Post(host::PointerEvent::Type::Down, from);
        for (int i = 1; i <= steps; ++i)
            Post(host::PointerEvent::Type::Move, from + (to - from) * (float(i) / float(steps)));
        Post(host::PointerEvent::Type::Up, to);
        Frame();
    }
    // The screen centre of an element.
    static host::Vec2 Centre(const host::ui::RectTransform* r) { return r->ScreenRect().center(); }
    host::ui::EventSystem* events() { return host::ui::EventSystem::current(); }
};

} // namespace uitest
