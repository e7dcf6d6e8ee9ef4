/*
 * Converts between world points and screen pixels with a perspective projection built from the
 * transform and the vertical field of view. Both directions go through normalized coordinates,
 * from -1 to 1 across the screen. The overloads without a size use the current Screen.
 */
#include "host/render/Camera.h"

#include <cmath>

#include "host/device/Screen.h"
#include "host/engine/Engine.h"

namespace host {

namespace {
Vec2 CurrentScreenSize() {
    return {float(Screen::width()), float(Screen::height())};
}
} // namespace

Camera* Camera::main() {
    Engine* e = Engine::CurrentOrNull();
    if (!e) return nullptr;
    for (GameObject* g : e->FindGameObjectsWithTag("MainCamera"))
        if (auto* c = g->GetComponent<Camera>(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}

Vec3 Camera::WorldToScreenPointWithDepth(Vec3 world, Vec2 screenSize) const {
    const Transform* t = transform();
    Vec3 local = t->rotation().Inverse() * (world - t->position());
    float tanHalf = std::tan(fieldOfView * 0.5f * Deg2Rad);
    float aspect = screenSize.x / screenSize.y;
    float depth = local.z;
    // Keeps the divisions below from hitting zero for points level with the camera; the depth
    // returned is still the real one.
    float z = std::fabs(depth) > 1e-6f ? depth : 1e-6f;
    float ndcX = local.x / (z * tanHalf * aspect);
    float ndcY = local.y / (z * tanHalf);
    // With a 90 degree view on a 100 by 100 screen, local (5, 0, 10) has ndcX 0.5 and lands on
    // (75, 50).
    return {(ndcX + 1) * 0.5f * screenSize.x, (ndcY + 1) * 0.5f * screenSize.y, depth};
}

Vec2 Camera::WorldToScreenPoint(Vec3 world, Vec2 screenSize) const {
    Vec3 p = WorldToScreenPointWithDepth(world, screenSize);
    return {p.x, p.y};
}

Ray Camera::ScreenPointToRay(Vec2 screenPos, Vec2 screenSize) const {
    const Transform* t = transform();
    float tanHalf = std::tan(fieldOfView * 0.5f * Deg2Rad);
    float aspect = screenSize.x / screenSize.y;
    float ndcX = screenPos.x / screenSize.x * 2 - 1;
    float ndcY = screenPos.y / screenSize.y * 2 - 1;
    // The point on the plane one unit ahead, in camera space.
    Vec3 local{ndcX * tanHalf * aspect, ndcY * tanHalf, 1};
    Quat r = t->rotation();
    // local has z = 1, so scaling it by nearClip gives the point on the near plane. The centre
    // pixel yields a ray straight along forward.
    return {t->position() + r * (local * nearClip), (r * local).Normalized()};
}

Vec2 Camera::WorldToScreenPoint(Vec3 world) const {
    return WorldToScreenPoint(world, CurrentScreenSize());
}

Ray Camera::ScreenPointToRay(Vec2 screenPos) const {
    return ScreenPointToRay(screenPos, CurrentScreenSize());
}

} // namespace host
