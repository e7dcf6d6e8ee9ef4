// InstanceSlot: the one live T of an engine, for classes that keep "the" instance of their kind
// (the coin balance, the level flow, the game's toast). The slot is an engine service, so every
// engine has its own and two engines in one process never see each other's instance. Owner
// tells apart slots of the same type kept for different owners (the online layer's canvas).
#pragma once

#include "host/engine/Engine.h"
#include "host/objects/Object.h"

namespace host {

template <class T, class Owner = T> class InstanceSlot {
  public:
    // The engine's instance, or null. Reading never makes the slot.
    static T* In(const Engine& engine) {
        const InstanceSlot* slot = engine.FindService<InstanceSlot>();
        return slot ? slot->instance_.get() : nullptr;
    }
    // The current engine's instance; null when no engine is current.
    static T* Current() {
        const Engine* engine = Engine::CurrentOrNull();
        return engine ? In(*engine) : nullptr;
    }
    static void Set(Engine& engine, T* instance) {
        engine.Service<InstanceSlot>().instance_ = instance;
    }
    // Empties the slot if it holds `instance` (a successor may already have taken it).
    static void Release(const Engine& engine, const T* instance) {
        InstanceSlot* slot = engine.FindService<InstanceSlot>();
        if (slot && slot->instance_.get() == instance) slot->instance_.Reset();
    }

  private:
    Ref<T> instance_;
};

} // namespace host
