/*
 * Clicks from the pointer and from code take one path, behind the same checks.
 */
#include "host/ui/widgets/Button.h"

#include "host/objects/GameObject.h"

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
