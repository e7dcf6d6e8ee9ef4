// RollContainer: one slot of the container row above the board. A tapped roll reserves the
// first empty slot at the tap and stays there until it is full and removed.
#pragma once

#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace tangle {

class Roll;

class RollContainer : public host::ComponentOf<RollContainer> {
  public:
    host::Ref<Roll> roll; // the roll held, or none

    bool IsEmpty() const { return !roll; }
};

} // namespace tangle
