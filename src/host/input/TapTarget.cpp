/*
 * Keeps a target in its engine's Input list while it is enabled and tests rays against its box.
 * The ray is moved into local space and clipped against the three pairs of faces in turn.
 */
#include "host/input/TapTarget.h"

#include <cmath>
#include <limits>

#include "host/input/Input.h"
#include "host/objects/GameObject.h"

namespace host {

// Leaves slot_ at -1: with a copied slot, Register would take the new target for one already
// listed and skip it.
TapTarget::TapTarget(const TapTarget& other)
    : ComponentOf<TapTarget>(other), center(other.center), size(other.size), onTap(other.onTap) {}

void TapTarget::Tap() {
    if (!onTap) return;
    auto handler = onTap; // the handler may destroy this target
    handler();
}

void TapTarget::OnEnable() {
    Input::Of(engine()).Register(this);
}

void TapTarget::OnDisable() {
    Input::Of(engine()).Unregister(this);
}

std::optional<float> TapTarget::Raycast(const Ray& ray) const {
    const Transform* t = transform();
    // In local space the box is axis-aligned; mapping origin + direction keeps the ray's
    // parameter, so the entry parameter is the world distance.
    Vec3 o = t->InverseTransformPoint(ray.origin);
    Vec3 d = t->InverseTransformPoint(ray.origin + ray.direction) - o;
    Vec3 lo = center - size * 0.5f, hi = center + size * 0.5f;
    float enter = 0, exit = std::numeric_limits<float>::infinity();
    const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z};
    const float los[3] = {lo.x, lo.y, lo.z}, his[3] = {hi.x, hi.y, hi.z};
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to these faces never crosses them, so it misses unless it starts between
        // them; this also avoids dividing by zero.
        if (std::fabs(ds[axis]) < 1e-9f) {
            if (os[axis] < los[axis] || os[axis] > his[axis]) return std::nullopt;
            continue;
        }
        float a = (los[axis] - os[axis]) / ds[axis];
        float b = (his[axis] - os[axis]) / ds[axis];
        if (a > b) std::swap(a, b);
        enter = std::max(enter, a);
        exit = std::min(exit, b);
        // The spans no longer overlap. For a unit box at the origin, unscaled, a ray from z = -5
        // along +z spans 4.5 to 5.5 and returns 4.5; from z = 5 the exit is -4.5, below the
        // starting enter of 0, so a box behind the ray misses.
        if (enter > exit) return std::nullopt;
    }
    return enter;
}

} // namespace host
