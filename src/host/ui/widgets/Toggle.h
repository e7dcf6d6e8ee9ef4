// Toggle: an on/off control. A click flips isOn; onValueChanged runs with the new value
// whenever it changes; `graphic` (the checkmark) is shown while on (faded, not deactivated).
// In a ToggleGroup at most one toggle is on, and one must stay on unless the group allows
// switching all off.
#pragma once

#include "host/ui/events/UiEvent.h"
#include "host/ui/widgets/Selectable.h"
#include "host/ui/widgets/ToggleGroup.h"

namespace host::ui {

class Toggle : public ComponentOf<Toggle, Selectable>, public IPointerClickHandler {
  public:
    UiEvent<bool> onValueChanged;
    Ref<Graphic> graphic;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    ToggleGroup* group() const { return group_.get(); }
    void SetGroup(ToggleGroup* group);

    // A click as the player would make it; true when it was taken.
    bool Click();
    void OnPointerClick(PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;

  protected:
    // A checkmark assigned after the toggle was enabled gets its look in the next frame.
    void OnRefresh() override;

  private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowGraphic();
    bool isOn_ = false;
    const Graphic* shownGraphic_ = nullptr;
    Ref<ToggleGroup> group_;
};

} // namespace host::ui
