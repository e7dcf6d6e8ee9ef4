// Key: the key a key roll carries. When its roll starts to move the key leaves it and flies to
// the locked roll the board claimed for it at the tap, and opens it; with no lock left to
// claim it stays where it was.
#pragma once

#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace tangle {

class BoardFeedback;
class Roll;

class Key : public host::ComponentOf<Key> {
  public:
    static constexpr float JumpPower = 2.f;
    static constexpr float JumpDuration = 0.5f;

    // `claimedLock` is the roll whose lock this key opens, or none.
    void FindLockedRolls(Roll* claimedLock, const BoardFeedback& feedback);
};

} // namespace tangle
