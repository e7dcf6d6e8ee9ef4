/*
 * Checks how the camera turns world points into screen pixels and back into rays, and which camera
 * counts as the main one. Pixels are counted from the bottom left corner with y upwards, in a size
 * that is either passed in or taken from Screen. An Engine has to exist before MakeCamera is
 * called, since the camera's object is created in the current one.
 */
#include <gtest/gtest.h>

#include "host/device/Screen.h"
#include "host/engine/Engine.h"
#include "host/render/Camera.h"

using namespace host;

namespace {

Camera* MakeCamera(Vec3 position, Vec3 euler, const char* tag = "MainCamera") {
    auto* g = GameObject::Create("Camera");
    g->SetTag(tag);
    g->transform()->SetPosition(position);
    g->transform()->SetEulerAngles(euler);
    return g->AddComponent<Camera>();
}

void ExpectNear(Vec2 a, Vec2 b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
}

} // namespace

TEST(Camera, ProjectsTheViewAxisToTheCentreAndTheFieldEdgeToTheTop) {
    Engine engine;
    Camera* camera = MakeCamera({0, 0, 0}, {0, 0, 0});
    Vec2 size{540, 960};
    ExpectNear(camera->WorldToScreenPoint({0, 0, 10}, size), {270, 480}, 1e-3f);
    // A point at half the vertical field of view lands on the top edge; +x is to the right.
    float halfHeight = 10 * std::tan(30 * Deg2Rad);
    // Half the height at distance 10 is 10 × tan 30° ≈ 5.77, which relies on a default vertical
    // field of view of 60°. The width follows from the aspect: 5.77 × 540 / 960 ≈ 3.25.
    ExpectNear(camera->WorldToScreenPoint({0, halfHeight, 10}, size), {270, 960}, 1e-2f);
    float halfWidth = halfHeight * 540.f / 960.f;
    ExpectNear(camera->WorldToScreenPoint({-halfWidth, 0, 10}, size), {0, 480}, 1e-2f);
    EXPECT_NEAR(camera->WorldToScreenPointWithDepth({0, 0, 10}, size).z, 10, 1e-4f);
    // A negative depth is how a caller can tell that a point lies behind the camera.
    EXPECT_LT(camera->WorldToScreenPointWithDepth({0, 0, -3}, size).z, 0);
}

TEST(Camera, ScreenPointToRayAndBackIsTheSamePixel) {
    Engine engine;
    // Tilted down at the board from in front, as the game's camera is.
    Camera* camera = MakeCamera({1, 14, -9}, {55, 5, 0});
    camera->fieldOfView = 45;
    const Vec2 size{540, 960};
    // The centre, two opposite corners and two points off both axes, so that a swapped or mirrored
    // axis shows up.
    const Vec2 pixels[] = {{270, 480}, {0, 0}, {540, 960}, {12.5f, 900}, {400, 37}};
    for (Vec2 pixel : pixels) {
        Ray ray = camera->ScreenPointToRay(pixel, size);
        EXPECT_NEAR(ray.direction.Length(), 1, 1e-5f);
        // The ray starts on the near plane.
        Vec3 local = camera->transform()->rotation().Inverse() *
                     (ray.origin - camera->transform()->position());
        // Undoing the camera's position and rotation gives the origin in camera space, where z is
        // the distance along the view axis.
        EXPECT_NEAR(local.z, camera->nearClip, 1e-4f);
        // Every point along the ray must fall on the pixel it came from, near or far.
        for (float distance : {1.f, 8.f, 40.f})
            ExpectNear(camera->WorldToScreenPoint(ray.GetPoint(distance), size), pixel, 0.05f);
    }
}

TEST(Camera, UsesTheScreenSizeWhenNoneIsGiven) {
    Engine engine;
    Camera* camera = MakeCamera({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(Screen::width(), 540);
    EXPECT_EQ(Screen::height(), 960);
    Screen::SetSize(1000, 500);
    // The camera was made while the screen was 540 by 960, so the new centre shows that the size
    // is read at each call.
    ExpectNear(camera->WorldToScreenPoint({0, 0, 5}), {500, 250}, 1e-3f);
    Ray ray = camera->ScreenPointToRay({500, 250});
    EXPECT_NEAR(ray.direction.z, 1, 1e-6f);
}

TEST(Camera, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    Engine engine;
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* untagged = MakeCamera({}, {}, "Untagged");
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* first = MakeCamera({}, {});
    Camera* second = MakeCamera({}, {});
    EXPECT_EQ(Camera::main(), first);
    // A disabled component and, below, an inactive object both take a camera out of the choice.
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    second->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    (void)untagged;
}
