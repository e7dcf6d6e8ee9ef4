// BoardRegistry: the live rolls and pipes of the board, kept as the builder binds them and
// as they are destroyed, so "every roll of the level" is a walk over the rolls and not a scan
// of the whole world. It also maps the model's roll and pipe numbers to their pieces.
#pragma once

#include <cstddef>
#include <vector>

#include "game/board/model/BoardDecisions.h"
#include "host/engine/EngineFwd.h"

namespace tangle {

class Roll;
class Pipe;

class BoardRegistry {
  public:
    static constexpr std::size_t NoSlot = std::size_t(-1);

    // The registry of an engine's board (for drivers and tests that look at the board).
    static BoardRegistry& Of(host::Engine& engine);

    // Order is not meaningful: removal swaps the last entry into the gap.
    const std::vector<Roll*>& Rolls() const { return rolls_; }
    const std::vector<Pipe*>& Pipes() const { return pipes_; }

    void Add(Roll* roll, RollId id);
    void Remove(Roll* roll);
    void Add(Pipe* pipe, PipeId id);
    void Remove(Pipe* pipe);
    // The live piece of a model number, or none.
    Roll* RollById(RollId id) const;
    Pipe* PipeById(PipeId id) const;
    // The model starts numbering again with the next level.
    void ForgetNumbers();

  private:
    template <class T> static void Append(std::vector<T*>& list, T* item);
    template <class T> static void SwapRemove(std::vector<T*>& list, T* item);
    template <class T> static void Number(std::vector<T*>& byId, int id, T* item);
    template <class T> static void Unnumber(std::vector<T*>& byId, int id, T* item);
    template <class T> static T* ById(const std::vector<T*>& byId, int id);

    std::vector<Roll*> rolls_;
    std::vector<Pipe*> pipes_;
    std::vector<Roll*> rollsById_;
    std::vector<Pipe*> pipesById_;
};

} // namespace tangle
