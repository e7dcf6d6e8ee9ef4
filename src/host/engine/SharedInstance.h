// ClaimSharedInstance: the rule for a manager that is shared across scenes. The first live one
// becomes its engine's instance and survives scene changes; a later copy in the same engine
// (a scene that places the manager again) removes itself.
#pragma once

#include "host/engine/Engine.h"
#include "host/engine/InstanceSlot.h"
#include "host/objects/GameObject.h"

namespace host {

// True when self became (or already was) the instance; false when self is being removed.
template <class T> bool ClaimSharedInstance(T* self) {
    Engine& engine = self->engine();
    T* held = InstanceSlot<T>::In(engine);
    if (held && held != self) {
        engine.Destroy(self->gameObject());
        return false;
    }
    InstanceSlot<T>::Set(engine, self);
    engine.DontDestroyOnLoad(self->gameObject());
    return true;
}

} // namespace host
