// Slider: a value between minValue and maxValue (whole numbers only, if asked), shown by a
// fill rectangle stretched from the start to the value and a handle placed at the value
// (both as anchors inside their parents). Pressing or dragging over the slider sets the value
// from the pointer's position along the handle's (else the fill's) parent rectangle.
// onValueChanged runs when the value actually changes.
#pragma once

#include "host/ui/events/UiEvent.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Selectable.h"

namespace host::ui {

class Slider : public ComponentOf<Slider, Selectable>, public IDragHandler {
  public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    UiEvent<float> onValueChanged;

    // The value, clamped to the current range (and rounded for whole numbers).
    float value() const;
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float n);

    void OnEnable() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

  protected:
    void OnRefresh() override;

  private:
    float ClampValue(float v) const;
    void Set(float v, bool notify);
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& e);
    int axis() const;
    bool reversed() const;

    float value_ = 0;
    float shownNormalized_ = -1;
};

} // namespace host::ui
