// EventSystem: routes the pointer to the interface tree and keeps the selected element.
//
// While one is enabled, host::Input hands it every pointer event first (through the handler
// the engine's UiSystem installs). A press over an interface graphic is consumed — it never
// reaches the board's tap targets — and goes to the first press handler at or above the
// graphic hit; releasing over the same handler clicks it, unless a drag handler other than
// the pressed one (a scroll view behind a button) took the press over by moving more than
// dragThreshold pixels. Wheel scrolls go to the first scroll handler under the pointer.
//
// Hit testing picks the topmost raycast-target graphic under the point: layers by sorting
// order (only those with a GraphicRaycaster), then the later of two siblings; an inactive
// object, a disabled graphic, a graphic outside its masks, or one below a CanvasGroup with
// blocksRaycasts false is never hit.
#pragma once

#include <vector>

#include "host/input/Input.h"
#include "host/objects/Component.h"
#include "host/ui/events/EventHandlers.h"

namespace host::ui {

class Graphic;

class EventSystem : public ComponentOf<EventSystem> {
  public:
    float dragThreshold = 10; // pixels

    // The event system of the current engine, or nullptr.
    static EventSystem* current();

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(GameObject* object);
    // Whether the pointer's last position is over an interface graphic.
    bool IsPointerOverGameObject() const;
    const PointerEventData& pointer() const { return pointer_; }

    // Graphics under a screen point, topmost first.
    std::vector<Graphic*> RaycastAll(Vec2 screen) const;
    // The object of the topmost graphic under a screen point, or nullptr.
    GameObject* RaycastTop(Vec2 screen) const;

    // One pointer event; true when the interface took it.
    bool HandlePointer(const PointerEvent& e);
    // The selected object's keyboard update (the Input phase calls it).
    void UpdateSelected();

    void OnEnable() override;
    void OnDisable() override;

  private:
    bool Press(GameObject* hit);
    void Move();
    bool Release(GameObject* hit);
    void SetHover(GameObject* hit);
    PointerEventData pointer_;
    Ref<GameObject> clickTarget_;
    Ref<GameObject> selected_;
    bool held_ = false;
};

} // namespace host::ui
