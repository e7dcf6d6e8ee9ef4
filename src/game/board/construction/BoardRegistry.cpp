#include "game/board/construction/BoardRegistry.h"

#include "game/board/rolls/Pipe.h"
#include "game/board/rolls/Roll.h"
#include "host/engine/Engine.h"

namespace tangle {

// Constant time both ways: each piece remembers its position in the list, and removal moves
// the last entry into the gap.
template <class T> void BoardRegistry::Append(std::vector<T*>& list, T* item) {
    if (item->registrySlot_ != NoSlot) return;
    item->registrySlot_ = list.size();
    list.push_back(item);
}

template <class T> void BoardRegistry::SwapRemove(std::vector<T*>& list, T* item) {
    std::size_t slot = item->registrySlot_;
    if (slot >= list.size() || list[slot] != item) return;
    T* last = list.back();
    list[slot] = last;
    last->registrySlot_ = slot;
    list.pop_back();
    item->registrySlot_ = NoSlot;
}

BoardRegistry& BoardRegistry::Of(host::Engine& engine) {
    return engine.Service<BoardRegistry>();
}

void BoardRegistry::Add(Roll* roll) {
    Append(rolls_, roll);
}

void BoardRegistry::Remove(Roll* roll) {
    SwapRemove(rolls_, roll);
}

void BoardRegistry::Add(Pipe* pipe) {
    Append(pipes_, pipe);
}

void BoardRegistry::Remove(Pipe* pipe) {
    SwapRemove(pipes_, pipe);
}

} // namespace tangle
