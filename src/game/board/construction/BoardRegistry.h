// BoardRegistry: the live rolls and pipes of the current engine, kept by the pieces themselves
// (they join when they wake and leave when destroyed), so "every roll of the level" is a walk
// over the rolls and not a scan of the whole world.
#pragma once

#include <cstddef>
#include <vector>

namespace host {
class Engine;
}

namespace tangle {

class Roll;
class Pipe;

class BoardRegistry {
  public:
    static constexpr std::size_t NoSlot = std::size_t(-1);

    static BoardRegistry& Of(host::Engine& engine);

    // Order is not meaningful: removal swaps the last entry into the gap.
    const std::vector<Roll*>& Rolls() const { return rolls_; }
    const std::vector<Pipe*>& Pipes() const { return pipes_; }

    void Add(Roll* roll);
    void Remove(Roll* roll);
    void Add(Pipe* pipe);
    void Remove(Pipe* pipe);

  private:
    template <class T> static void Append(std::vector<T*>& list, T* item);
    template <class T> static void SwapRemove(std::vector<T*>& list, T* item);

    std::vector<Roll*> rolls_;
    std::vector<Pipe*> pipes_;
};

} // namespace tangle
