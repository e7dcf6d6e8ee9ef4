// Selectable: the base of every control the pointer works (Button, Toggle, Slider,
// InputField). It tracks whether the pointer is over it, pressing it, or has selected it, and
// shows that state by tinting its target graphic with the matching colour of `colors`
// (normal, highlighted, pressed, selected, disabled), fading over colors.fadeDuration seconds
// of real time. It is interactable when `interactable` is set and no CanvasGroup above it
// says otherwise.
#pragma once

#include "host/objects/Component.h"
#include "host/ui/events/EventHandlers.h"
#include "host/ui/tree/Graphic.h"

namespace host::ui {

class RectTransform;

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1};
    Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1};
    Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1};
    Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.502f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
};

class Selectable : public ComponentOf<Selectable>,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
  public:
    enum class Transition { None, ColorTint };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Ref<Graphic> targetGraphic; // defaults to a graphic on the same object

    RectTransform* rectTransform() const;
    bool IsInteractable() const;
    SelectionState currentSelectionState() const;
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }
    bool hasSelection() const { return selected_; }
    // Makes this the event system's selected object.
    void Select();
    // Brings the tint in line with the state (the layout pass calls it every frame).
    void RefreshVisualState(bool instant = false);

    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;

  protected:
    // Extra per-frame refresh for subclasses (a slider keeps its fill in line).
    virtual void OnRefresh() {}

  private:
    Color StateColor(SelectionState s) const;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool selected_ = false;
    bool shown_ = false;
    SelectionState shownState_ = SelectionState::Normal;
    Transition shownTransition_ = Transition::None;
    const Graphic* shownGraphic_ = nullptr;
};

} // namespace host::ui
