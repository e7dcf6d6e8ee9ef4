// Camera: a perspective view from its object's transform, looking along the transform's
// forward (+z) with its up (+y) at the top of the screen. Screen points are in pixels with
// the origin at the bottom-left, y up. Camera::main() is the first enabled camera whose object
// is active and tagged "MainCamera"; pointer presses are cast through it.
#pragma once

#include "host/Math.h"
#include "host/objects/Component.h"

namespace host {

struct Ray {
    Vec3 origin;
    Vec3 direction; // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public ComponentOf<Camera> {
  public:
    float fieldOfView = 60; // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};

    static Camera* main();

    // The pixel a world point lands on (for a point in front of the camera).
    Vec2 WorldToScreenPoint(Vec3 world, Vec2 screenSize) const;
    // As above, with the point's distance along the view axis in z (negative behind).
    Vec3 WorldToScreenPointWithDepth(Vec3 world, Vec2 screenSize) const;
    // The ray from the near plane through a pixel.
    Ray ScreenPointToRay(Vec2 screenPos, Vec2 screenSize) const;
    // The same with the current Screen size.
    Vec2 WorldToScreenPoint(Vec3 world) const;
    Ray ScreenPointToRay(Vec2 screenPos) const;
};

} // namespace host
