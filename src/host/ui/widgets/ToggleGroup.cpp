/*
 * Holds the list of registered toggles and switches off the others when one turns on. Entries
 * whose reference has become null are skipped when walking and dropped by the next Unregister.
 */
#include "host/ui/widgets/ToggleGroup.h"

#include "host/ui/widgets/Toggle.h"

namespace host::ui {

void ToggleGroup::Register(Toggle* t) {
    for (auto& r : toggles_)
        if (r.get() == t) return;
    toggles_.push_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
    for (size_t i = 0; i < toggles_.size(); ++i)
        if (toggles_[i].get() == t || !toggles_[i]) {
            // Erasing moves the next entry to index i, so i steps back; at 0 it wraps and the
            // loop's ++i restores 0.
            toggles_.erase(toggles_.begin() + long(i));
            --i;
        }
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
    // Walks a copy, as a handler may register or unregister toggles.
    auto members = toggles_;
    for (auto& t : members)
        if (t && t.get() != on && t->isOn_) {
            // Written directly, past the check in Toggle::Set for the last one on.
            t->isOn_ = false;
            t->ShowGraphic();
            if (notify) t->onValueChanged.Invoke(false);
        }
}

bool ToggleGroup::AnyTogglesOn() const {
    for (auto& t : toggles_)
        if (t && t->isOn()) return true;
    return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& t : toggles_)
        if (t && t->isOn()) out.push_back(t.get());
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    bool saved = allowSwitchOff;
    // Lifted for the loop, or Set would refuse the last toggle.
    allowSwitchOff = true;
    auto members = toggles_;
    for (auto& t : members)
        if (t) notify ? t->SetIsOn(false) : t->SetIsOnWithoutNotify(false);
    allowSwitchOff = saved;
}

} // namespace host::ui
