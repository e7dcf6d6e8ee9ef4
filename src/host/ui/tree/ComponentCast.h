// Component lookups for the interface's hot paths (layout, hit tests, event routing), which
// ask "is this component a T?" thousands of times a frame. dynamic_cast compares type names
// on every call here, so it runs once per dynamic type: the answer, and where the T part sits
// inside such an object, are remembered. (The interface's classes use no virtual
// inheritance, so that place is the same for every object of one dynamic type.)
#pragma once

#include <cstddef>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "host/objects/GameObject.h"

namespace host::ui {

template <class T> T* ComponentAs(Component* c) {
    if (!c || !c->IsAlive()) return nullptr;
    const std::type_info* type = &typeid(*c);
    if constexpr (std::is_base_of_v<Component, T>)
        if (type == &typeid(T)) return static_cast<T*>(c);
    struct Known {
        const std::type_info* type;
        bool is;
        std::ptrdiff_t offset;
    };
    thread_local std::vector<Known> known; // a handful of interface types
    char* base = reinterpret_cast<char*>(c);
    for (const Known& k : known)
        if (k.type == type) return k.is ? reinterpret_cast<T*>(base + k.offset) : nullptr;
    T* t = dynamic_cast<T*>(c);
    known.push_back({type, t != nullptr, t ? reinterpret_cast<char*>(t) - base : 0});
    return t;
}

// The first live component of type T on an object, or nullptr.
template <class T> T* FindComponent(const GameObject* g) {
    if (!g) return nullptr;
    for (auto& c : g->components())
        if (T* t = ComponentAs<T>(c.get())) return t;
    return nullptr;
}

// The first live component of type T on the object or the nearest parent that has one.
template <class T> T* FindComponentInParent(const GameObject* g) {
    for (const Transform* t = g ? g->transform() : nullptr; t; t = t->parent())
        if (T* c = FindComponent<T>(t->gameObject())) return c;
    return nullptr;
}

} // namespace host::ui
