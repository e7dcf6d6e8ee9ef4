// BoardLookup: how board pieces find the level screen's single managers — the reference they
// hold when it is set, else the one live object of that type (kept for next time).
#pragma once

#include "game/flow/GameManager.h"
#include "host/engine/Engine.h"

namespace tangle {

template <class T> T* LookUp(host::Ref<T>& ref, const host::Engine& engine) {
    if (!ref) ref = engine.FindObjectOfType<T>();
    return ref.get();
}

// The level flow prefers its Instance.
inline GameManager* LookUpGameManager(host::Ref<GameManager>& ref, const host::Engine& engine) {
    if (!ref) ref = GameManager::Instance(engine);
    return LookUp(ref, engine);
}

} // namespace tangle
