// Button: a Selectable that runs onClick when it is clicked (pressed and released over it)
// while it is active and interactable. Click() does the same from code, for tests and tools.
#pragma once

#include "host/ui/events/UiEvent.h"
#include "host/ui/widgets/Selectable.h"

namespace host::ui {

class Button : public ComponentOf<Button, Selectable>, public IPointerClickHandler {
  public:
    UiEvent<> onClick;

    // A click as the player would make it: nothing when inactive or not interactable.
    // True when onClick ran.
    bool Click();
    void OnPointerClick(PointerEventData& e) override;
};

} // namespace host::ui
