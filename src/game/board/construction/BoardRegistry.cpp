/*
 * Keeps the live rolls and pipes in two unordered lists, and beside them two tables from model
 * number to piece. Adding a piece enters it in both, removing takes it out of both, and the slot
 * stored in the piece must match its place in the list.
 */
#include "game/board/construction/BoardRegistry.h"

#include "game/board/construction/BoardContext.h"
#include "game/board/rolls/Pipe.h"
#include "game/board/rolls/Roll.h"
#include "host/engine/EngineFwd.h"

#include <vector>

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
    // NoSlot is the largest size_t, so a piece that was never added, or was already removed, stops
    // here.
    if (slot >= list.size() || list[slot] != item) return;
    T* last = list.back();
    list[slot] = last;
    // Removing B from [A, B, C] gives [A, C] with C at slot 1. When the item is itself the last
    // entry, this writes its own slot, so NoSlot must be set afterwards.
    last->registrySlot_ = slot;
    list.pop_back();
    item->registrySlot_ = NoSlot;
}

template <class T> void BoardRegistry::Number(std::vector<T*>& byId, int id, T* item) {
    if (id < 0) return;
    if (std::size_t(id) >= byId.size()) byId.resize(std::size_t(id) + 1, nullptr);
    byId[std::size_t(id)] = item;
}

template <class T> void BoardRegistry::Unnumber(std::vector<T*>& byId, int id, T* item) {
    // The entry is cleared only while it still holds this piece; if the number has since gone to
    // another piece, a late removal leaves that one in place.
    if (id >= 0 && std::size_t(id) < byId.size() && byId[std::size_t(id)] == item)
        byId[std::size_t(id)] = nullptr;
}

template <class T> T* BoardRegistry::ById(const std::vector<T*>& byId, int id) {
    return id >= 0 && std::size_t(id) < byId.size() ? byId[std::size_t(id)] : nullptr;
}

BoardRegistry& BoardRegistry::Of(host::Engine& engine) {
    return BoardContext::Of(engine).registry;
}

void BoardRegistry::Add(Roll* roll, RollId id) {
    Append(rolls_, roll);
    Number(rollsById_, id, roll);
}

void BoardRegistry::Remove(Roll* roll) {
    SwapRemove(rolls_, roll);
    Unnumber(rollsById_, roll->Id(), roll);
}

void BoardRegistry::Add(Pipe* pipe, PipeId id) {
    Append(pipes_, pipe);
    Number(pipesById_, id, pipe);
}

void BoardRegistry::Remove(Pipe* pipe) {
    SwapRemove(pipes_, pipe);
    Unnumber(pipesById_, pipe->Id(), pipe);
}

Roll* BoardRegistry::RollById(RollId id) const {
    return ById(rollsById_, id);
}

Pipe* BoardRegistry::PipeById(PipeId id) const {
    return ById(pipesById_, id);
}

// Only the number tables are emptied; pieces still alive stay in the lists until they are removed.
void BoardRegistry::ForgetNumbers() {
    rollsById_.clear();
    pipesById_.clear();
}

} // namespace tangle
