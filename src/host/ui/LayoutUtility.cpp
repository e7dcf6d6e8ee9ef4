/*
 * Works out the size an object asks for along one axis by polling those of its components that
 * implement the layout interface. The three size getters share one query and differ only in the
 * property they read.
 */
#include "host/ui/LayoutUtility.h"
#include "host/ui/ComponentCast.h"

#include <algorithm>

#include "host/GameObject.h"
#include "host/ui/LayoutElement.h"
#include "host/ui/RectTransform.h"

namespace host::ui {

namespace {

// The highest layoutPriority wins and equal priorities keep the larger value. A negative value
// means "no opinion" and is dropped before priorities are compared, so 50 at priority 0, -1 at
// priority 1 and 80 at priority 0 give 80.
template <class Property> float Query(const RectTransform* rect, Property property) {
    if (!rect) return 0;
    float value = 0;
    int priority = -1 << 30;
    bool any = false;
    for (auto& c : rect->gameObject()->components()) {
        auto* e = ComponentAs<ILayoutElement>(c.get());
        if (!e || !c->IsAlive() || !c->enabled()) continue;
        float v = property(*e);
        if (v < 0) continue;
        int p = e->layoutPriority();
        if (!any || p > priority) {
            value = v;
            priority = p;
            any = true;
        } else if (p == priority) {
            value = std::max(value, v);
        }
    }
    return value;
}

} // namespace

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis) {
    return Query(rect, [axis](const ILayoutElement& e) { return e.minSize(axis); });
}

float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis) {
    // The minimum is a floor: a preferred 30 with a minimum of 40 yields 40.
    return std::max(GetMinSize(rect, axis),
                    Query(rect, [axis](const ILayoutElement& e) { return e.preferredSize(axis); }));
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) {
    return Query(rect, [axis](const ILayoutElement& e) { return e.flexibleSize(axis); });
}

bool LayoutUtility::IgnoresLayout(const RectTransform* rect) {
    if (!rect) return true;
    auto* e = FindComponent<LayoutElement>(rect->gameObject());
    return e && e->enabled() && e->ignoreLayout;
}

} // namespace host::ui
