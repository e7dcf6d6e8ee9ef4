// RollMoment: a short effect on a roll's visible parts, on the game clock. It poses the parts
// each frame until its duration is over, or stops at once when the roll leaves the board, and
// every part is back in its place when it ends (RollParts).
#pragma once

#include "game/board/effects/RollParts.h"
#include "host/objects/Component.h"

namespace tangle {

class Roll;

class RollMoment : public host::Component {
  public:
    bool Running() const { return running_; }
    void Update() override;
    void OnDestroy() override;

  protected:
    // Captures the roll's parts and starts the clock; a running moment starts again.
    void Begin(Roll& roll, float duration);
    // `seconds` since the start, below the duration.
    virtual void Pose(float seconds) = 0;
    // After the parts are back.
    virtual void Ended() {}

    RollParts parts_;

  private:
    void End();
    double start_ = 0;
    float duration_ = 0;
    bool running_ = false;
};

} // namespace tangle
