// Pointer and selection events of the interface tree. A component receives an event by
// implementing the matching handler interface; the event system sends each event to the first
// object, from the element hit upwards through its parents, that has a handler for it (so a
// click on a button's label reaches the button).
#pragma once

#include <vector>

#include "host/Math.h"
#include "host/objects/GameObject.h"
#include "host/ui/tree/ComponentCast.h"

namespace host::ui {

struct PointerEventData {
    Vec2 position;      // screen pixels, origin bottom-left, y up
    Vec2 pressPosition; // where the current press began
    Vec2 delta;         // movement since the previous event
    float scrollDelta = 0;
    bool dragging = false;
    bool eligibleForClick = false;
    Ref<GameObject> pointerPress; // the object that took the press
    Ref<GameObject> pointerDrag;  // the object that takes drags of this press
    Ref<GameObject> pointerEnter; // the object the pointer is over
};

class IPointerEnterHandler {
  public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
  public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
// A click: press and release over the same handler without a drag taking over in between.
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IBeginDragHandler {
  public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
  public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IScrollHandler {
  public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};
class ISelectHandler {
  public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
class IDeselectHandler {
  public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};
// Called once per frame, in the Input phase, on the selected object (keyboard input).
class IUpdateSelectedHandler {
  public:
    virtual ~IUpdateSelectedHandler() = default;
    virtual void OnUpdateSelected() = 0;
};

namespace ExecuteEvents {

// The enabled handlers of type H on one object.
template <class H> std::vector<H*> Handlers(GameObject* object) {
    std::vector<H*> out;
    if (!object || !object->activeInHierarchy()) return out;
    for (auto& c : object->components())
        if (auto* h = ComponentAs<H>(c.get()); h && c->IsAlive() && c->enabled()) out.push_back(h);
    return out;
}

// The first object at or above `object` with a handler of type H, or nullptr.
template <class H> GameObject* GetEventHandler(GameObject* object) {
    for (Transform* t = object ? object->transform() : nullptr; t; t = t->parent())
        if (!Handlers<H>(t->gameObject()).empty()) return t->gameObject();
    return nullptr;
}

// Calls f on every handler of type H on `object`; false when it has none.
template <class H, class F> bool Execute(GameObject* object, F&& f) {
    Ref<GameObject> alive(object);
    auto handlers = Handlers<H>(object);
    for (H* h : handlers) {
        if (!alive) break;
        f(*h);
    }
    return !handlers.empty();
}

} // namespace ExecuteEvents

} // namespace host::ui
