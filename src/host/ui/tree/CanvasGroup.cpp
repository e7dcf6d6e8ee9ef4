/*
 * Folds the enabled groups from an object up to its root into one result: alphas multiply, so 0.5
 * under 0.5 gives 0.25, and a single false switch wins. A null object gets the defaults.
 */
#include "host/ui/tree/CanvasGroup.h"
#include "host/ui/tree/ComponentCast.h"

#include "host/objects/GameObject.h"

namespace host::ui {

CanvasGroup::Effect CanvasGroup::Combined(const GameObject* object) {
    Effect e;
    for (const Transform* t = object ? object->transform() : nullptr; t; t = t->parent()) {
        bool stop = false;
        for (auto& c : t->gameObject()->components()) {
            auto* g = ComponentAs<CanvasGroup>(c.get());
            if (!g || !g->IsAlive() || !g->enabled()) continue;
            e.alpha *= g->alpha;
            e.interactable = e.interactable && g->interactable;
            e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts;
            stop = stop || g->ignoreParentGroups;
        }
        // Tested after the object's whole component list, so the group that ends the climb still
        // counts.
        if (stop) break;
    }
    return e;
}

} // namespace host::ui
