// RollPulse: a roll swells and settles back once, to say "this one can go". Its parts grow
// about the roll's foot and are back at their size when it ends or when the roll leaves.
#pragma once

#include "game/board/effects/RollMoment.h"

namespace tangle {

class Roll;

class RollPulse : public host::ComponentOf<RollPulse, RollMoment> {
  public:
    static constexpr float Duration = 0.6f;
    static constexpr float Growth = 0.22f; // of its size, at the widest

    // Starts (or restarts) the pulse on the roll.
    static void Play(Roll& roll);

  private:
    void Pose(float seconds) override;
};

} // namespace tangle
