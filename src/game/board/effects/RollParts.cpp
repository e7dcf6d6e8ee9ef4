/*
 * Poses are computed from the captured position and scale, never from the current ones, so
 * repeated Shift or Grow calls do not add up.
 */
#include "game/board/effects/RollParts.h"

#include "host/objects/Transform.h"

namespace tangle {

void RollParts::Capture(host::Transform& roll) {
    // Parts still held from an earlier capture go back first; otherwise a restart in mid-effect
    // would record the swollen pose as the resting one.
    Restore();
    for (host::Transform* child : roll.children())
        parts_.push_back({child->gameObject(), &roll, child->localPosition(), child->localScale()});
}

template <class F> void RollParts::ForEach(F f) const {
    for (const Part& part : parts_)
        if (part.object && part.object->transform()->parent() == part.parent)
            f(*part.object->transform(), part);
}

void RollParts::Shift(host::Vec3 offset) const {
    ForEach([&](host::Transform& t, const Part& p) { t.SetLocalPosition(p.position + offset); });
}

void RollParts::Grow(float factor) const {
    ForEach([&](host::Transform& t, const Part& p) {
        t.SetLocalPosition(p.position * factor);
        t.SetLocalScale(p.scale * factor);
    });
}

void RollParts::Restore() {
    ForEach([](host::Transform& t, const Part& p) {
        t.SetLocalPosition(p.position);
        t.SetLocalScale(p.scale);
    });
    parts_.clear();
}

} // namespace tangle
