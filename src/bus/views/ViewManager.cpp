/*
 * Keeps one canvas per engine for the online views, held in an InstanceSlot that OverlayCanvas
 * reads and EnsureCanvas fills. LoadViewObj goes through EnsureCanvas first, so the layer exists
 * before a view is parented to it. ClearInfo walks the layer's direct children and destroys those
 * that a registered matcher recognises. The matcher list is shared by the whole process, while the
 * layer belongs to an engine.
 */
#include "bus/views/ViewManager.h"

#include <algorithm>

#include "host/Resources.h"
#include "host/engine/Engine.h"
#include "host/engine/InstanceSlot.h"
#include "host/ui/builder/Ui.h"
#include "host/ui/events/GraphicRaycaster.h"
#include "host/ui/tree/Canvas.h"

namespace Bus {

namespace {

// A layer the online views can live on: a root screen layer that takes input. Layers without
// a raycaster (the toasts) would leave a view that cannot be clicked.
host::ui::Canvas* FindAdoptableLayer(host::Engine& engine) {
    for (host::ui::Canvas* canvas : engine.FindObjectsOfType<host::ui::Canvas>())
        if (canvas->isRootCanvas() && canvas->GetComponent<host::ui::GraphicRaycaster>())
            return canvas;
    return nullptr;
}

using OverlaySlot = host::InstanceSlot<host::ui::Canvas, ViewManager>;

} // namespace

host::ui::Canvas* ViewManager::OverlayCanvas() {
    return OverlaySlot::Current();
}

std::vector<ViewManager::ViewMatcher>& ViewManager::ClearedViews() {
    // Built on first use, so a registration made during static initialisation of another source
    // still finds a constructed list.
    static std::vector<ViewMatcher> matchers;
    return matchers;
}

void ViewManager::RegisterClearedView(ViewMatcher matcher) {
    ClearedViews().push_back(std::move(matcher));
}

host::ui::Canvas* ViewManager::EnsureCanvas(int sortingOrder) {
    host::Engine& engine = host::Engine::Current();
    if (host::ui::Canvas* layer = OverlaySlot::In(engine)) {
        layer->sortingOrder = sortingOrder;
        return layer;
    }
    if (host::ui::Canvas* existing = FindAdoptableLayer(engine)) {
        OverlaySlot::Set(engine, existing);
        // Adopting a layer does not lower it: one at order 10 that is asked for 5 stays at 10.
        existing->sortingOrder = std::max(existing->sortingOrder, sortingOrder);
    } else {
        OverlaySlot::Set(engine, host::ui::Ui::Canvas("SdkCanvas", sortingOrder));
    }
    host::ui::Ui::EnsureEventSystem();
    return OverlaySlot::In(engine);
}

host::GameObject* ViewManager::LoadViewObj(const std::string& resourcePath, int sortingOrder) {
    host::ui::Canvas* layer = EnsureCanvas(sortingOrder);
    host::Transform* parent = layer->gameObject()->transform();
    host::Template view = host::Resources::Template(resourcePath);
    if (view) {
        // A missing template, or one that yields no object, falls through to a plain filling
        // element named after the path, "A/B" becoming "A_B".
        if (host::GameObject* made = host::Engine::Current().Instantiate(view, parent)) return made;
    }
    std::string name = resourcePath;
    std::replace(name.begin(), name.end(), '/', '_');
    return host::ui::Ui::Element(layer->gameObject(), name, host::ui::Placement::Fill()).object();
}

void ViewManager::CloseView(host::GameObject* viewObject) {
    if (viewObject) viewObject->engine().Destroy(viewObject);
}

void ViewManager::ClearInfo() {
    host::ui::Canvas* layer = OverlayCanvas();
    if (!layer) return;
    // A copy, because Destroy can change the transform's own child list during the walk.
    const auto children = layer->gameObject()->transform()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        host::GameObject* child = (*it)->gameObject();
        for (const ViewMatcher& matches : ClearedViews()) {
            if (matches(*child)) {
                child->engine().Destroy(child);
                // Stop at the first match, or the next matcher would be handed a destroyed child.
                break;
            }
        }
    }
}

} // namespace Bus
