/*
 * Answers size queries for an element by asking its live, enabled layout components, with the
 * highest priority winning. While a LayoutSizeCache exists on the calling thread, answers are kept
 * by element and slot and reused; without one each query asks the components again. Caches nest:
 * the constructor becomes the active one and the destructor puts the previous one back, so they
 * must be destroyed in reverse order of creation.
 */
#include "host/ui/layout/LayoutUtility.h"
#include "host/ui/tree/ComponentCast.h"

#include <algorithm>

#include "host/objects/GameObject.h"
#include "host/ui/layout/LayoutElement.h"
#include "host/ui/tree/RectTransform.h"

namespace host::ui {

namespace {

thread_local LayoutSizeCache* activeCache = nullptr;

// Adding the axis gives the index into Entry::value, so the preferred height is 2 + 1 = 3.
enum Slot { MinSlot = 0, PreferredSlot = 2, FlexibleSlot = 4 };

template <class Property> float Compute(const RectTransform* rect, Property property) {
    float value = 0;
    int priority = -1 << 30;
    bool any = false;
    for (auto& c : rect->gameObject()->components()) {
        auto* e = ComponentAs<ILayoutElement>(c.get());
        if (!e || !c->IsAlive() || !c->enabled()) continue;
        float v = property(*e);
        // Skipped before the priority is looked at, so a component at priority 5 answering -1
        // leaves the win to one at priority 0 answering 30.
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

template <class Property>
float Query(const RectTransform* rect, int axis, Slot slot, Property property) {
    if (!rect) return 0;
    LayoutSizeCache* cache = LayoutSizeCache::Active();
    if (const float* known = cache ? cache->Find(rect, slot + axis) : nullptr) return *known;
    float value = Compute(rect, property);
    if (cache) cache->Store(rect, slot + axis, value);
    return value;
}

} // namespace

LayoutSizeCache::LayoutSizeCache() : previous_(activeCache) {
    activeCache = this;
}

LayoutSizeCache::~LayoutSizeCache() {
    activeCache = previous_;
}

LayoutSizeCache* LayoutSizeCache::Active() {
    return activeCache;
}

const float* LayoutSizeCache::Find(const RectTransform* rect, int slot) const {
    auto it = entries_.find(rect);
    // The value array starts uninitialised, so only the known bit tells a stored 0 from a slot not
    // yet written.
    if (it == entries_.end() || !(it->second.known & (1u << slot))) return nullptr;
    return &it->second.value[slot];
}

void LayoutSizeCache::Store(const RectTransform* rect, int slot, float value) {
    Entry& e = entries_[rect];
    e.value[slot] = value;
    e.known |= 1u << slot;
}

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis) {
    return Query(rect, axis, MinSlot, [axis](const ILayoutElement& e) { return e.minSize(axis); });
}

float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis) {
    // The two sizes are cached separately and combined here: a minimum of 50 and a preferred size
    // of 30 give 50.
    return std::max(GetMinSize(rect, axis),
                    Query(rect, axis, PreferredSlot,
                          [axis](const ILayoutElement& e) { return e.preferredSize(axis); }));
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) {
    return Query(rect, axis, FlexibleSlot,
                 [axis](const ILayoutElement& e) { return e.flexibleSize(axis); });
}

bool LayoutUtility::IgnoresLayout(const RectTransform* rect) {
    if (!rect) return true;
    auto* e = FindComponent<LayoutElement>(rect->gameObject());
    return e && e->enabled() && e->ignoreLayout;
}

} // namespace host::ui
