/*
 * Gathers input as it is posted and turns it into per-frame state. The static calls go to the
 * current engine's instance, where key and pointer events wait in queues. Route, hooked to the
 * Input phase by the constructor, empties the keys first, so pointer handlers already see this
 * frame's key state. Typed text skips the queues and can be taken at once. Targets sit in an
 * unordered list that NearestTarget scans in full.
 */
#include "host/input/Input.h"

#include <limits>

#include "host/engine/Engine.h"
#include "host/input/TapTarget.h"
#include "host/render/Camera.h"

namespace host {

Input::Input(Engine& engine) {
    engine.OnPhase(FramePhase::Input, [this] { Route(); });
}

Input& Input::Of(Engine& engine) {
    return engine.Service<Input>();
}

Input& Input::Current() {
    return Of(Engine::Current());
}

bool Input::GetKeyDown(Key k) {
    return Current().down_[Index(k)];
}
bool Input::GetKeyUp(Key k) {
    return Current().up_[Index(k)];
}
bool Input::GetKey(Key k) {
    return Current().held_[Index(k)];
}
void Input::PressKey(Key k) {
    Current().keyQueue_.push_back({k, true});
}
void Input::ReleaseKey(Key k) {
    Current().keyQueue_.push_back({k, false});
}
void Input::PostPointer(PointerEvent e) {
    Current().pointerQueue_.push_back(e);
}
Vec2 Input::pointerPosition() {
    return Current().pointer_;
}
bool Input::pointerHeld() {
    return Current().pointerHeld_;
}
void Input::TypeText(const std::string& utf8) {
    Current().typed_ += utf8;
}
std::string Input::TakeTypedText() {
    return std::exchange(Current().typed_, {});
}
void Input::SetInterfaceHandler(InterfaceHandler handler) {
    Current().interface_ = std::move(handler);
}
TapTarget* Input::TapTargetAt(Vec2 screenPos) {
    return Current().NearestTarget(screenPos);
}

void Input::Route() {
    down_.fill(false);
    up_.fill(false);
    for (const KeyEvent& e : std::exchange(keyQueue_, {})) {
        bool& held = held_[Index(e.key)];
        // Comparing with held_ keeps a repeated press from raising GetKeyDown again. A press and
        // release queued for the same frame set both down_ and up_ and leave held_ false.
        if (e.down && !held) down_[Index(e.key)] = true;
        if (!e.down && held) up_[Index(e.key)] = true;
        held = e.down;
    }
    // Handlers may post more events; those wait for the next frame.
    for (const PointerEvent& e : std::exchange(pointerQueue_, {})) {
        pointer_ = e.position;
        if (e.type == PointerEvent::Type::Down) pointerHeld_ = true;
        if (e.type == PointerEvent::Type::Up) pointerHeld_ = false;
        // A copy, so the handler can replace itself through SetInterfaceHandler while it is still
        // running.
        auto handler = interface_;
        bool consumed = handler && handler(e);
        if (consumed || e.type != PointerEvent::Type::Down) continue;
        if (TapTarget* target = NearestTarget(e.position)) target->Tap();
    }
}

TapTarget* Input::NearestTarget(Vec2 screenPos) const {
    Camera* camera = Camera::main();
    if (!camera) return nullptr;
    Ray ray = camera->ScreenPointToRay(screenPos);
    TapTarget* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (TapTarget* t : targets_) {
        auto distance = t->Raycast(ray);
        // On equal distances the target earlier in the list wins; hits beyond the far clip
        // distance do not count.
        if (distance && *distance < bestDistance && *distance <= camera->farClip) {
            best = t;
            bestDistance = *distance;
        }
    }
    return best;
}

void Input::Register(TapTarget* t) {
    if (t->slot_ >= 0) return;
    t->slot_ = int(targets_.size());
    targets_.push_back(t);
}

void Input::Unregister(TapTarget* t) {
    if (t->slot_ < 0) return;
    size_t slot = size_t(t->slot_);
    // The last target fills the gap, so removal takes constant time but changes the order.
    // Clearing t->slot_ must come last: when t is itself the last entry, the line before has just
    // written its old slot back.
    targets_[slot] = targets_.back();
    targets_[slot]->slot_ = int(slot);
    targets_.pop_back();
    t->slot_ = -1;
}

} // namespace host
