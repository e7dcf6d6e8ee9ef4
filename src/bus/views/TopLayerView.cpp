/*
 * Routes a floating message to the engine's registered presenter or, without one, to the runtime
 * overlay. Either way RaiseAboveViews compares the toast's outermost canvas with the shared view
 * layer. Only the fallback route also logs the message.
 */
#include "bus/views/TopLayerView.h"

#include "bus/text/ConfigCtrl.h"
#include "bus/views/RuntimeToastOverlay.h"
#include "bus/views/ViewManager.h"
#include "host/Log.h"
#include "host/engine/InstanceSlot.h"
#include "host/objects/Transform.h"
#include "host/ui/tree/Canvas.h"

namespace Bus {

namespace {
// Each engine's game toast presents that engine's messages.
using PresenterSlot = host::InstanceSlot<host::Component, TopLayerView>;

// Walks up to the root and keeps the last canvas found, so a nested canvas gives way to the
// outermost one.
host::ui::Canvas* RootCanvasOf(host::Component* component) {
    host::ui::Canvas* found = nullptr;
    for (host::Transform* t = component->transform(); t; t = t->parent())
        if (auto* canvas = t->gameObject()->GetComponent<host::ui::Canvas>()) found = canvas;
    return found;
}
} // namespace

void TopLayerView::FloatingText(const std::string& key) {
    FloatingTextRaw(ConfigCtrl::GetStringByKey(key));
}

void TopLayerView::FloatingTextRaw(const std::string& message) {
    if (message.empty()) return;
    if (IFloatingTextPresenter* presenter = Presenter()) {
        RaiseAboveViews(PresenterSlot::Current());
        presenter->ShowToast(message);
        return;
    }
    RuntimeToastOverlay::Show(message);
    // Looked up only after Show, which creates the overlay on first use.
    if (RuntimeToastOverlay* overlay = RuntimeToastOverlay::Instance()) RaiseAboveViews(overlay);
    host::Log::Info(message);
}

void TopLayerView::RaiseAboveViews(host::Component* message) {
    host::ui::Canvas* views = ViewManager::OverlayCanvas();
    host::ui::Canvas* own = message ? RootCanvasOf(message) : nullptr;
    if (!views || !own || own == views) return;
    // Equal orders count as too low: with both at 2000 the toast moves to 2001. A higher toast is
    // left alone.
    if (own->sortingOrder <= views->sortingOrder) own->sortingOrder = views->sortingOrder + 1;
}

void TopLayerView::RegisterPresenter(host::Component* presenter) {
    // A component without the interface is ignored and leaves the slot unchanged.
    if (dynamic_cast<IFloatingTextPresenter*>(presenter))
        PresenterSlot::Set(presenter->engine(), presenter);
}

void TopLayerView::UnregisterPresenter(host::Component* presenter) {
    if (presenter) PresenterSlot::Release(presenter->engine(), presenter);
}

IFloatingTextPresenter* TopLayerView::Presenter() {
    return dynamic_cast<IFloatingTextPresenter*>(PresenterSlot::Current());
}

} // namespace Bus
