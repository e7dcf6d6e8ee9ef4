// Input: the keyboard, the pointer and typed text, per engine. Backends and tests feed it
// (PressKey, ReleaseKey, PostPointer, TypeText); game code reads it through static calls on
// the current engine. Main thread only.
//
// Keys and pointer events take effect in the Input phase of the next frame: a key pressed
// before Step reads GetKeyDown() true during exactly that frame. Each queued pointer event goes
// first to the interface handler (the interface tree's event system); a Down the handler does
// not consume goes to the nearest TapTarget hit by the main camera's ray through the pointer.
// Screen positions are pixels, origin bottom-left, y up.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "host/Math.h"
#include "host/engine/EngineFwd.h"

namespace host {

class TapTarget;

struct PointerEvent {
    enum class Type { Down, Move, Up, Scroll } type;
    Vec2 position;
    float scroll = 0;
};

// clang-format off
enum class Key {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Space, Escape, Return, Backspace, Left, Right, Up, Down, Delete, Tab,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};
// clang-format on

class Input {
  public:
    using InterfaceHandler = std::function<bool(const PointerEvent&)>;

    explicit Input(Engine& engine);

    static bool GetKeyDown(Key k);
    static bool GetKeyUp(Key k);
    static bool GetKey(Key k);
    static void PressKey(Key k);
    static void ReleaseKey(Key k);

    static void PostPointer(PointerEvent e);
    // The last pointer position routed, and whether it is held down.
    static Vec2 pointerPosition();
    static bool pointerHeld();

    static void TypeText(const std::string& utf8);
    // The text typed since the last call (the focused input field takes it).
    static std::string TakeTypedText();

    static void SetInterfaceHandler(InterfaceHandler handler);

    // The nearest active tap target hit by the main camera's ray through a screen point.
    static TapTarget* TapTargetAt(Vec2 screenPos);

    // The instance behind the static calls, for code that holds an engine.
    static Input& Of(Engine& engine);
    void Route();
    TapTarget* NearestTarget(Vec2 screenPos) const;
    void Register(TapTarget* t);
    void Unregister(TapTarget* t);
    size_t TargetCount() const { return targets_.size(); }

  private:
    struct KeyEvent {
        Key key;
        bool down;
    };
    static Input& Current();
    static size_t Index(Key k) { return size_t(k); }

    std::array<bool, size_t(Key::Count)> held_{};
    std::array<bool, size_t(Key::Count)> down_{};
    std::array<bool, size_t(Key::Count)> up_{};
    std::vector<KeyEvent> keyQueue_;
    std::vector<PointerEvent> pointerQueue_;
    std::string typed_;
    InterfaceHandler interface_;
    std::vector<TapTarget*> targets_;
    Vec2 pointer_{};
    bool pointerHeld_ = false;
};

} // namespace host
