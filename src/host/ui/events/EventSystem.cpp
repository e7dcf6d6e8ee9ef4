/*
 * Turns each raw pointer event into handler calls on interface objects. HandlePointer hit-tests
 * the point through RaycastAll, then passes the hit to Press, Move, Release or SetHover, which
 * look upwards from it for the object with the right handler. One press lives from Down to Up in
 * pointer_, clickTarget_ and held_: Press fills them, Move may turn the press into a drag, and
 * Release reads them before clearing them. The selection is kept apart from this and outlives the
 * press.
 */
#include "host/ui/events/EventSystem.h"
#include "host/ui/tree/ComponentCast.h"

#include "host/engine/Engine.h"
#include "host/objects/GameObject.h"
#include "host/ui/UiSystem.h"
#include "host/ui/events/GraphicRaycaster.h"
#include "host/ui/tree/Canvas.h"
#include "host/ui/tree/CanvasGroup.h"
#include "host/ui/tree/Graphic.h"
#include "host/ui/tree/LayerWalk.h"
#include "host/ui/tree/RectTransform.h"

namespace host::ui {

namespace {
bool TakesInput(const Canvas* layer) {
    // A raycaster on the root canvas serves its nested layers too, while one on a canvas in
    // between is not looked at. A disabled raycaster does not count.
    for (const Canvas* c : {layer, static_cast<const Canvas*>(layer->rootCanvas())})
        if (auto* r = FindComponent<GraphicRaycaster>(c->gameObject()); r && r->enabled())
            return true;
    return false;
}
} // namespace

EventSystem* EventSystem::current() {
    Engine* e = Engine::CurrentOrNull();
    return e ? UiSystem::Of(*e).eventSystem() : nullptr;
}

void EventSystem::OnEnable() {
    UiSystem& ui = UiSystem::Of(engine());
    // The first event system enabled keeps the role; a later one does not push it out.
    if (!ui.eventSystem()) ui.SetEventSystem(this);
}

void EventSystem::OnDisable() {
    UiSystem& ui = UiSystem::Of(engine());
    // Disabling an event system that does not hold the role leaves the current one in place.
    if (ui.eventSystem() == this) ui.SetEventSystem(nullptr);
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
    if (selected_.get() == object) return;
    GameObject* old = selected_.get();
    // The new selection is stored before any callback runs, so OnDeselect already sees it.
    selected_ = object;
    if (old) ExecuteEvents::Execute<IDeselectHandler>(old, [](auto& h) { h.OnDeselect(); });
    // OnDeselect may itself have selected something else; the old request then sends no OnSelect.
    if (object && selected_.get() == object)
        ExecuteEvents::Execute<ISelectHandler>(object, [](auto& h) { h.OnSelect(); });
}

std::vector<Graphic*> EventSystem::RaycastAll(Vec2 screen) const {
    std::vector<Graphic*> hits;
    for (Canvas* layer : UiSystem::Of(engine()).SortedLayers()) {
        if (!TakesInput(layer)) continue;
        WalkLayer(layer, [&](const DrawnGraphic& d) {
            Graphic* g = d.graphic;
            // Each test drops only this graphic, so one that refuses the point lets those beneath
            // it be hit.
            if (!g->raycastTarget) return;
            if (d.clipped && !d.clip.Contains(screen)) return;
            Vec2 local;
            RectTransform* r = g->rectTransform();
            if (!r->ScreenPointToLocal(screen, local) || !r->rect().Contains(local)) return;
            if (!g->IsRaycastLocationValid(local)) return;
            if (!CanvasGroup::Combined(g->gameObject()).blocksRaycasts) return;
            hits.push_back(g);
        });
    }
    // The walk meets graphics from back to front, so the list is turned round to put the topmost
    // first.
    return {hits.rbegin(), hits.rend()};
}

GameObject* EventSystem::RaycastTop(Vec2 screen) const {
    auto hits = RaycastAll(screen);
    return hits.empty() ? nullptr : hits.front()->gameObject();
}

bool EventSystem::IsPointerOverGameObject() const {
    // Tests afresh at the last known position, so changes to the interface since the last event
    // count.
    return RaycastTop(pointer_.position) != nullptr;
}

void EventSystem::SetHover(GameObject* hit) {
    // Hover belongs to the nearest object with an enter handler, not to the graphic hit. Going
    // from a button's label to its background thus sends nothing, and an object with only an exit
    // handler is not told of the exit.
    GameObject* enter = ExecuteEvents::GetEventHandler<IPointerEnterHandler>(hit);
    GameObject* old = pointer_.pointerEnter.get();
    if (enter == old) return;
    pointer_.pointerEnter = enter;
    if (old)
        ExecuteEvents::Execute<IPointerExitHandler>(old,
                                                    [&](auto& h) { h.OnPointerExit(pointer_); });
    if (enter)
        ExecuteEvents::Execute<IPointerEnterHandler>(enter,
                                                     [&](auto& h) { h.OnPointerEnter(pointer_); });
}

bool EventSystem::Press(GameObject* hit) {
    held_ = true;
    pointer_.pressPosition = pointer_.position;
    pointer_.dragging = false;
    SetHover(hit);
    // A press elsewhere than the selected element deselects it.
    if (ExecuteEvents::GetEventHandler<ISelectHandler>(hit) != selected_.get())
        SetSelectedGameObject(nullptr);
    // A press on nothing drops the targets of the press before it, so the following release can
    // neither click nor drag them.
    if (!hit) {
        pointer_.pointerPress = nullptr;
        pointer_.pointerDrag = nullptr;
        clickTarget_ = nullptr;
        return false;
    }
    GameObject* down = ExecuteEvents::GetEventHandler<IPointerDownHandler>(hit);
    GameObject* click = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    // An object that only handles clicks still counts as pressed, so the release is reported as
    // taken even when it happens elsewhere.
    pointer_.pointerPress = down ? down : click;
    clickTarget_ = click;
    pointer_.eligibleForClick = true;
    pointer_.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
    if (down)
        ExecuteEvents::Execute<IPointerDownHandler>(down,
                                                    [&](auto& h) { h.OnPointerDown(pointer_); });
    return true;
}

void EventSystem::Move() {
    GameObject* drag = pointer_.pointerDrag.get();
    if (!held_ || !drag) return;
    // The distance is measured from where the press began, not from the last event, so slow
    // movement adds up. With a threshold of 10, a press at (100, 100) moved to (106, 108) is
    // exactly 10 away and starts the drag.
    if (!pointer_.dragging &&
        (pointer_.position - pointer_.pressPosition).Length() >= dragThreshold) {
        pointer_.dragging = true;
        ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](auto& h) { h.OnBeginDrag(pointer_); });
        GameObject* press = pointer_.pointerPress.get();
        // When another object takes the drag, the pressed one gets its OnPointerUp now and loses
        // the click. If both are the same object it stays pressed, and a release over it can still
        // click.
        if (press && press != drag) {
            ExecuteEvents::Execute<IPointerUpHandler>(press,
                                                      [&](auto& h) { h.OnPointerUp(pointer_); });
            pointer_.eligibleForClick = false;
            pointer_.pointerPress = nullptr;
        }
    }
    // The drag target is read again because the handlers above may have removed it. The event that
    // starts a drag also delivers its first OnDrag.
    if (pointer_.dragging && pointer_.pointerDrag)
        ExecuteEvents::Execute<IDragHandler>(pointer_.pointerDrag.get(),
                                             [&](auto& h) { h.OnDrag(pointer_); });
}

bool EventSystem::Release(GameObject* hit) {
    bool wasHeld = held_;
    held_ = false;
    GameObject* press = pointer_.pointerPress.get();
    bool took = press || pointer_.dragging || hit;
    // Handlers run in the order up, click, end of drag, and the press state is cleared only after
    // them, so they can still read it from the event data.
    if (press)
        ExecuteEvents::Execute<IPointerUpHandler>(press, [&](auto& h) { h.OnPointerUp(pointer_); });
    GameObject* clickUnder = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    // The object under the release must be the one found at the press; sliding off a button and
    // letting go elsewhere does not click it.
    if (wasHeld && pointer_.eligibleForClick && clickUnder && clickUnder == clickTarget_.get())
        ExecuteEvents::Execute<IPointerClickHandler>(clickUnder,
                                                     [&](auto& h) { h.OnPointerClick(pointer_); });
    if (pointer_.dragging && pointer_.pointerDrag)
        ExecuteEvents::Execute<IEndDragHandler>(pointer_.pointerDrag.get(),
                                                [&](auto& h) { h.OnEndDrag(pointer_); });
    pointer_.dragging = false;
    pointer_.eligibleForClick = false;
    pointer_.pointerPress = nullptr;
    pointer_.pointerDrag = nullptr;
    clickTarget_ = nullptr;
    return took;
}

bool EventSystem::HandlePointer(const PointerEvent& e) {
    pointer_.delta = e.position - pointer_.position;
    pointer_.position = e.position;
    // Reset for each event, so only a Scroll event carries a wheel amount.
    pointer_.scrollDelta = 0;
    switch (e.type) {
    case PointerEvent::Type::Down:
        return Press(RaycastTop(e.position));
    case PointerEvent::Type::Move: {
        GameObject* hit = RaycastTop(e.position);
        SetHover(hit);
        Move();
        return hit != nullptr || pointer_.dragging;
    }
    case PointerEvent::Type::Up: {
        GameObject* hit = RaycastTop(e.position);
        bool took = Release(hit);
        // Hover is updated after the release, so OnPointerUp and OnPointerClick come before an
        // OnPointerExit caused by the same event.
        SetHover(hit);
        return took;
    }
    case PointerEvent::Type::Scroll: {
        GameObject* hit = RaycastTop(e.position);
        pointer_.scrollDelta = e.scroll;
        if (GameObject* target = ExecuteEvents::GetEventHandler<IScrollHandler>(hit))
            ExecuteEvents::Execute<IScrollHandler>(target, [&](auto& h) { h.OnScroll(pointer_); });
        // The wheel counts as taken over any hit graphic, even if nothing there scrolls.
        return hit != nullptr;
    }
    }
    return false;
}

void EventSystem::UpdateSelected() {
    // A selected object that is inactive stays selected but gets no update, since Execute finds no
    // handlers on it.
    if (GameObject* s = selected_.get())
        ExecuteEvents::Execute<IUpdateSelectedHandler>(s, [](auto& h) { h.OnUpdateSelected(); });
}

} // namespace host::ui
