// UIBlock: marks an interface element that swallows pointer clicks, so a click on it goes no
// further (a full-screen blocker behind a modal overlay).
#pragma once

#include "host/Component.h"

namespace Bus {

class UIBlock : public host::ComponentOf<UIBlock> {
  public:
    int swallowedClicks = 0;

    void Awake() override;
    void OnPointerClick() { ++swallowedClicks; }
};

} // namespace Bus
