/*
 * Visits a layer's graphics depth first, handing each to the callback with the clip in force at
 * that point. The clip is passed by value, so a mask narrows its own subtree and leaves siblings
 * alone.
 */
#include "host/ui/tree/LayerWalk.h"
#include "host/ui/tree/ComponentCast.h"

#include "host/objects/GameObject.h"
#include "host/ui/tree/Canvas.h"
#include "host/ui/tree/Graphic.h"
#include "host/ui/tree/RectMask2D.h"
#include "host/ui/tree/RectTransform.h"

namespace host::ui {

namespace {

void Walk(GameObject* g, Canvas* layer, bool clipped, Rect clip,
          const std::function<void(const DrawnGraphic&)>& visit) {
    if (!g->activeInHierarchy()) return;
    // The layer's own canvas must pass this test or the walk would end at its start. A disabled
    // nested canvas passes too, so its graphics are visited as part of this layer.
    if (auto* c = FindComponent<Canvas>(g); c && c != layer && c->enabled() && c->SortsOnItsOwn())
        return;
    // Runs before the object's graphics are visited, so the mask clips those on its own object
    // too.
    if (auto* mask = FindComponent<RectMask2D>(g); mask && mask->enabled()) {
        Rect r = RectTransform::Of(g)->ScreenRect();
        clip = clipped ? clip.Intersect(r) : r;
        clipped = true;
    }
    for (auto& comp : g->components())
        if (auto* graphic = ComponentAs<Graphic>(comp.get());
            graphic && comp->IsAlive() && comp->enabled())
            visit({graphic, clipped, clip});
    // A copy, so a callback that changes the child list does not disturb this loop.
    std::vector<Transform*> kids = g->transform()->children();
    for (Transform* k : kids)
        Walk(k->gameObject(), layer, clipped, clip, visit);
}

} // namespace

void WalkLayer(Canvas* layer, const std::function<void(const DrawnGraphic&)>& visit) {
    if (!layer) return;
    Walk(layer->gameObject(), layer, false, {}, visit);
}

} // namespace host::ui
