// ClaimSharedInstance: the rule of the game's shared managers (coins, items, audio, toast).
// The first live one becomes its engine's instance and survives scene changes; a later copy in
// the same engine removes itself.
#pragma once

#include "host/engine/Engine.h"
#include "host/engine/InstanceSlot.h"
#include "host/objects/GameObject.h"

namespace tangle {

// True when self became (or already was) the instance; false when self is being removed.
template <class T> bool ClaimSharedInstance(T* self) {
    host::Engine& engine = self->engine();
    T* held = host::InstanceSlot<T>::In(engine);
    if (held && held != self) {
        engine.Destroy(self->gameObject());
        return false;
    }
    host::InstanceSlot<T>::Set(engine, self);
    engine.DontDestroyOnLoad(self->gameObject());
    return true;
}

} // namespace tangle
