/*
 * Keeps an on/off state in step with its graphic and its group. Clicks and both setters end in
 * Set, which may refuse a switch-off, then stores the state, lets the group turn the others off,
 * and notifies last. Membership in the group's list follows enabling and disabling.
 */
#include "host/ui/widgets/Toggle.h"

#include "host/objects/GameObject.h"
#include "host/ui/widgets/ToggleGroup.h"

namespace host::ui {

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

void Toggle::Set(bool on, bool notify) {
    if (on == isOn_) {
        ShowGraphic();
        return;
    }
    ToggleGroup* g = group_.get();
    // Refuses to turn off the group's last toggle that is on. An inactive toggle is exempt.
    if (!on && g && !g->allowSwitchOff && isActiveAndEnabled()) {
        bool otherOn = false;
        for (auto& t : g->toggles())
            if (t && t.get() != this && t->isOn_) otherOn = true;
        if (!otherOn) return;
    }
    // Stored before the group is told, so handlers of the toggles it turns off already see this
    // one on.
    isOn_ = on;
    if (on && g && isActiveAndEnabled()) g->NotifyToggleOn(this, notify);
    ShowGraphic();
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowGraphic() {
    shownGraphic_ = graphic.get();
    if (Graphic* g = graphic.get()) g->CrossFadeAlpha(isOn_ ? 1.f : 0.f, 0);
}

void Toggle::OnRefresh() {
    if (graphic.get() != shownGraphic_) ShowGraphic();
}

void Toggle::SetGroup(ToggleGroup* group) {
    // Leaves the old group before group_ is overwritten; an inactive toggle joins the new one in
    // OnEnable.
    if (ToggleGroup* old = group_.get()) old->Unregister(this);
    group_ = group;
    if (group && isActiveAndEnabled()) {
        group->Register(this);
        if (isOn_) group->NotifyToggleOn(this, true);
    }
}

bool Toggle::Click() {
    if (!isActiveAndEnabled() || !IsInteractable()) return false;
    SetIsOn(!isOn_);
    return true;
}

void Toggle::OnPointerClick(PointerEventData&) {
    Click();
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group_.get()) g->Register(this);
    ShowGraphic();
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = group_.get()) g->Unregister(this);
    Selectable::OnDisable();
}

} // namespace host::ui
