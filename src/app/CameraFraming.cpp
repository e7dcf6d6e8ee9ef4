#include "app/CameraFraming.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/board/construction/LevelSpawner.h"
#include "host/device/Screen.h"
#include "host/render/Camera.h"
#include "host/render/Render.h"
#include "host/ui/tree/CanvasScaler.h"

namespace tangle {

using host::Vec2;
using host::Vec3;

void WorldBounds::Add(Vec3 p) {
    if (empty) {
        min = max = p;
        empty = false;
        return;
    }
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

namespace {

// The camera-space slopes (x/z or y/z) of the two edges of a screen span.
struct Slopes {
    float low, high;
};

Slopes SpanSlopes(float fromPixel, float toPixel, float screenPixels, float halfSlope) {
    auto slope = [&](float pixel) { return (pixel / screenPixels * 2 - 1) * halfSlope; };
    return {slope(fromPixel), slope(toPixel)};
}

// One screen axis: with the camera at depth k along the view axis (in the camera's rotated
// frame), a point q is inside the span when low <= (q.u - c) / (q.z - k) <= high. Returns the
// largest k for which some offset c fits every point, and the range of c there.
struct AxisFit {
    float depth;
    float lowOffset = 0, highOffset = 0; // constraint constants: c >= lowOffset + high * k ...
};

AxisFit FitAxis(const std::vector<Vec3>& points, bool vertical, Slopes s) {
    float a = -std::numeric_limits<float>::infinity();
    float b = std::numeric_limits<float>::infinity();
    for (const Vec3& q : points) {
        float u = vertical ? q.y : q.x;
        a = std::max(a, u - s.high * q.z);
        b = std::min(b, u - s.low * q.z);
    }
    return {(b - a) / (s.high - s.low), a, b};
}

// The offset midway in the range that fits at depth k.
float CentredOffset(const AxisFit& fit, Slopes s, float k) {
    float from = fit.lowOffset + s.high * k;
    float to = fit.highOffset + s.low * k;
    return (from + to) * 0.5f;
}

} // namespace

Vec3 FramingPosition(const WorldBounds& bounds, host::Quat rotation, float fieldOfView,
                     Vec2 screenSize, ScreenInsets insets) {
    std::vector<Vec3> corners;
    const host::Quat toCamera = rotation.Inverse();
    for (int i = 0; i < 8; ++i)
        corners.push_back(toCamera * Vec3{i & 1 ? bounds.max.x : bounds.min.x,
                                          i & 2 ? bounds.max.y : bounds.min.y,
                                          i & 4 ? bounds.max.z : bounds.min.z});
    float halfY = std::tan(fieldOfView * 0.5f * host::Deg2Rad);
    float halfX = halfY * screenSize.x / screenSize.y;
    Slopes vertical = SpanSlopes(insets.bottom, screenSize.y - insets.top, screenSize.y, halfY);
    Slopes horizontal = SpanSlopes(insets.left, screenSize.x - insets.right, screenSize.x, halfX);
    AxisFit fy = FitAxis(corners, true, vertical);
    AxisFit fx = FitAxis(corners, false, horizontal);
    float k = std::min(fx.depth, fy.depth);
    Vec3 local{CentredOffset(fx, horizontal, k), CentredOffset(fy, vertical, k), k};
    return rotation * local;
}

WorldBounds LevelBounds(const std::vector<host::Ref<host::GameObject>>& roots) {
    WorldBounds box;
    auto addBox = [&box](const host::Transform* t, Vec3 half) {
        for (int i = 0; i < 8; ++i)
            box.Add(t->TransformPoint(
                {i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z}));
    };
    for (const auto& root : roots) {
        if (!root || !root->activeInHierarchy()) continue;
        for (auto* model : root->GetComponentsInChildren<host::ModelRenderer>())
            if (model->visible()) addBox(model->transform(), model->size * 0.5f);
        // Sprites face the camera: count them as deep as they are tall.
        for (auto* sprite : root->GetComponentsInChildren<host::SpriteRenderer>())
            if (sprite->visible())
                addBox(sprite->transform(),
                       {sprite->width * 0.5f, sprite->height * 0.5f, sprite->height * 0.5f});
    }
    return box;
}

void CameraFraming::Frame() {
    auto* camera = GetComponent<host::Camera>();
    WorldBounds box = LevelBounds(FramedRoots());
    if (!camera || box.empty) return;
    Vec2 screen{float(host::Screen::width()), float(host::Screen::height())};
    float scale = scaler ? scaler->ScaleFor(screen) : 1.f;
    ScreenInsets insets{topInset * scale, bottomInset * scale, sideInset * scale,
                        sideInset * scale};
    host::Transform* t = transform();
    t->SetPosition(FramingPosition(box, t->rotation(), camera->fieldOfView, screen, insets));
    framedWidth_ = host::Screen::width();
    framedHeight_ = host::Screen::height();
    ++framedCount_;
}

std::vector<host::Ref<host::GameObject>> CameraFraming::FramedRoots() const {
    std::vector<host::Ref<host::GameObject>> roots = levelRoots;
    // The queue columns stand on their own at the top of the hierarchy.
    if (spawner)
        roots.insert(roots.end(), spawner->columnTransforms.begin(),
                     spawner->columnTransforms.end());
    return roots;
}

void CameraFraming::LateUpdate() {
    if (!spawner || spawner->tileGrid.empty() || spawner->tileGrid[0].empty()) return;
    const host::Ref<host::GameObject>& firstTile = spawner->tileGrid[0][0];
    if (!firstTile) return;
    bool rebuilt = !framedTile_ || framedTile_.get() != firstTile.get();
    bool resized = framedWidth_ != host::Screen::width() || framedHeight_ != host::Screen::height();
    if (!rebuilt && !resized) return;
    framedTile_ = firstTile;
    Frame();
}

} // namespace tangle
