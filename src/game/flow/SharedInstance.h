// ClaimSharedInstance: the rule of the game's shared managers (coins, items, audio, toast).
// The first live one becomes Instance and survives scene changes; a later copy removes itself.
#pragma once

#include "host/engine/Engine.h"
#include "host/objects/GameObject.h"

namespace tangle {

// True when self became (or already was) the instance; false when self is being removed.
template <class T> bool ClaimSharedInstance(host::Ref<T>& instance, T* self) {
    if (instance && instance.get() != self) {
        self->engine().Destroy(self->gameObject());
        return false;
    }
    instance = self;
    self->engine().DontDestroyOnLoad(self->gameObject());
    return true;
}

} // namespace tangle
