/*
 * Event handlers record pointer and selection flags, and RefreshVisualState reduces them to one
 * state and fades the target graphic to its colour. Handlers call it straight after changing a
 * flag. The layout pass calls it as well, which catches changes no handler reports, such as
 * `interactable` being cleared or a CanvasGroup altered. What was last shown is remembered, so
 * repeated calls in the same state start no new fade.
 */
#include "host/ui/widgets/Selectable.h"
#include "host/ui/tree/ComponentCast.h"

#include "host/objects/GameObject.h"
#include "host/ui/UiSystem.h"
#include "host/ui/events/EventSystem.h"
#include "host/ui/tree/CanvasGroup.h"
#include "host/ui/tree/RectTransform.h"

namespace host::ui {

RectTransform* Selectable::rectTransform() const {
    return RectTransform::Of(gameObject());
}

bool Selectable::IsInteractable() const {
    return interactable && CanvasGroup::Combined(gameObject()).interactable;
}

// The order of the tests is the priority: a disabled control hides every other state, and a press
// whose pointer has slid off shows as Selected if the control holds the selection.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
    if (selected_) return SelectionState::Selected;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

Color Selectable::StateColor(SelectionState s) const {
    Color c = colors.normalColor;
    switch (s) {
    case SelectionState::Normal:
        break;
    case SelectionState::Highlighted:
        c = colors.highlightedColor;
        break;
    case SelectionState::Pressed:
        c = colors.pressedColor;
        break;
    case SelectionState::Selected:
        c = colors.selectedColor;
        break;
    case SelectionState::Disabled:
        c = colors.disabledColor;
        break;
    }
    return c * colors.colorMultiplier;
}

void Selectable::RefreshVisualState(bool instant) {
    OnRefresh();
    Graphic* g = targetGraphic.get();
    SelectionState state = currentSelectionState();
    if (shown_ && state == shownState_ && transition == shownTransition_ && g == shownGraphic_)
        return;
    // The first showing after enabling, or on a newly assigned graphic, jumps to the tint with
    // duration 0 instead of fading.
    bool first = !shown_ || g != shownGraphic_;
    shown_ = true;
    shownState_ = state;
    shownTransition_ = transition;
    shownGraphic_ = g;
    if (!g) return;
    // Without ColorTint the target is white, so switching to None drops a tint left from before.
    Color target = transition == Transition::ColorTint ? StateColor(state) : Color::White();
    g->CrossFadeColor(target, instant || first || transition != Transition::ColorTint
                                  ? 0.f
                                  : colors.fadeDuration);
}

void Selectable::Select() {
    if (auto* es = UiSystem::Of(engine()).eventSystem()) es->SetSelectedGameObject(gameObject());
}

void Selectable::OnEnable() {
    if (!targetGraphic) targetGraphic = FindComponent<Graphic>(gameObject());
    UiSystem::Of(engine()).Add(this);
    RefreshVisualState(true);
}

void Selectable::OnDisable() {
    UiSystem::Of(engine()).Remove(this);
    pointerDown_ = pointerInside_ = false;
    if (selected_)
        if (auto* es = UiSystem::Of(engine()).eventSystem();
            es && es->currentSelectedGameObject() == gameObject())
            es->SetSelectedGameObject(nullptr);
    selected_ = false;
    // Reset after the selection is given up, because an OnDeselect run from there would refresh
    // the visuals and set this again; the white tint comes last for the same reason.
    shown_ = false;
    if (Graphic* g = targetGraphic.get()) g->CrossFadeColor(Color::White(), 0);
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    pointerDown_ = true;
    Select();
    RefreshVisualState();
}

// Not guarded by IsInteractable, so a control disabled in mid-press still forgets the press.
void Selectable::OnPointerUp(PointerEventData&) {
    pointerDown_ = false;
    RefreshVisualState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    RefreshVisualState();
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    RefreshVisualState();
}

void Selectable::OnSelect() {
    selected_ = true;
    RefreshVisualState();
}

void Selectable::OnDeselect() {
    selected_ = false;
    RefreshVisualState();
}

} // namespace host::ui
