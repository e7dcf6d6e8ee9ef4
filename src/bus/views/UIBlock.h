// UIBlock: marks an interface element that swallows pointer clicks, so a click on it goes no
// further (a full-screen blocker behind a modal overlay).
#pragma once

#include "host/objects/Component.h"
#include "host/ui/events/EventHandlers.h"

namespace Bus {

class UIBlock : public host::ComponentOf<UIBlock>, public host::ui::IPointerClickHandler {
  public:
    int swallowedClicks = 0;

    // Takes the click and does nothing with it.
    void OnPointerClick(host::ui::PointerEventData&) override { ++swallowedClicks; }
};

} // namespace Bus
