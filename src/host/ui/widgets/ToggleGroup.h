// ToggleGroup: radio-button behaviour for the toggles that name it as their group: turning
// one on turns the others off; with allowSwitchOff false the last one that is on stays on.
#pragma once

#include <vector>

#include "host/objects/Component.h"

namespace host::ui {

class Toggle;

class ToggleGroup : public ComponentOf<ToggleGroup> {
  public:
    bool allowSwitchOff = false;

    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    const std::vector<Ref<Toggle>>& toggles() const { return toggles_; }
    void SetAllTogglesOff(bool notify = true);

  private:
    friend class Toggle;
    void Register(Toggle* t);
    void Unregister(Toggle* t);
    // Called when a member turns on: every other member turns off.
    void NotifyToggleOn(Toggle* t, bool notify);
    std::vector<Ref<Toggle>> toggles_;
};

} // namespace host::ui
