// RollPulse: a roll swells and settles back once, to say "this one can go". Its parts grow
// about the roll's foot and are back at their size when it ends or when the roll leaves.
#pragma once

#include "game/board/effects/RollParts.h"
#include "host/objects/Component.h"

namespace tangle {

class Roll;

class RollPulse : public host::ComponentOf<RollPulse> {
  public:
    static constexpr float Duration = 0.6f;
    static constexpr float Growth = 0.22f; // of its size, at the widest

    // Starts (or restarts) the pulse on the roll.
    static void Play(Roll& roll);

    bool Running() const { return running_; }
    void Update() override;
    void OnDestroy() override;

  private:
    void Stop();
    RollParts parts_;
    double start_ = 0;
    bool running_ = false;
};

} // namespace tangle
