/*
 * Fires the click listeners only while the button is active, enabled and interactable; pointer
 * clicks take the same path through Click.
 */
#include "host/ui/Button.h"

#include "host/GameObject.h"

namespace host::ui {

bool Button::Click() {
    if (!isActiveAndEnabled() || !IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

void Button::OnPointerClick(PointerEventData&) {
    Click();
}

} // namespace host::ui
