// Key: the key a key roll carries. When its roll starts to move the key flies to one locked
// roll and opens it.
#pragma once

#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace tangle {

class Roll;

class Key : public host::ComponentOf<Key> {
  public:
    static constexpr float JumpPower = 2.f;
    static constexpr float JumpDuration = 0.5f;

    void FindLockedRolls();

  private:
    Roll* FindLockedRoll() const;
};

} // namespace tangle
