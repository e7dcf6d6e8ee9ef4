/*
 * Keeps the engine's rolls and pipes in two dense lists, with one map from a piece's address to
 * its index in the list of its kind.
 */
#include "game/board/BoardRegistry.h"

#include "host/Engine.h"

namespace tangle {

namespace {

// Constant-time removal: the last entry moves into the gap and its slot is updated.
template <class T>
void SwapRemove(std::vector<T*>& list, std::unordered_map<const void*, size_t>& slots, T* item) {
    auto it = slots.find(item);
    if (it == slots.end()) return;
    size_t slot = it->second;
    slots.erase(it);
    T* last = list.back();
    list.pop_back();
    // Removing A from {A, B, C} gives {C, B}, with C's slot now 0; the last entry itself needs no
    // move.
    if (last != item) {
        list[slot] = last;
        slots[last] = slot;
    }
}

template <class T>
void Append(std::vector<T*>& list, std::unordered_map<const void*, size_t>& slots, T* item) {
    // A piece already in the map is not added twice.
    if (!slots.emplace(item, list.size()).second) return;
    list.push_back(item);
}

} // namespace

BoardRegistry& BoardRegistry::Of(host::Engine& engine) {
    return engine.Service<BoardRegistry>();
}

void BoardRegistry::Add(Roll* roll) {
    Append(rolls_, slots_, roll);
}

void BoardRegistry::Remove(Roll* roll) {
    SwapRemove(rolls_, slots_, roll);
}

void BoardRegistry::Add(Pipe* pipe) {
    Append(pipes_, slots_, pipe);
}

void BoardRegistry::Remove(Pipe* pipe) {
    SwapRemove(pipes_, slots_, pipe);
}

} // namespace tangle
