/*
 * Draws a swaying rope between two points as a line of segmentCount points, recomputed on each
 * Update. The component stays disabled until StartDrawing sets drawRope, which also draws at once
 * instead of waiting for the next Update.
 */
#include "game/board/rope/Rope.h"

#include <cmath>

#include "host/engine/Engine.h"

namespace tangle {

using host::Vec3;

void Rope::Awake() {
    if (!line) line = GetComponent<host::LineRenderer>();
    if (!drawRope) SetEnabled(false);
}

void Rope::StartDrawing() {
    drawRope = true;
    if (line) line->SetPositionCount(segmentCount);
    SetEnabled(true);
    DrawRope();
}

void Rope::Update() {
    if (drawRope) DrawRope();
}

void Rope::DrawRope() {
    if (!line || !startPoint || !endPoint || segmentCount < 1) return;
    Vec3 a = startPoint->transform()->position();
    Vec3 b = endPoint->transform()->position();
    Vec3 delta = b - a;
    float length = delta.Length();
    // Ends that coincide give no direction, and a vertical rope gives no side; both fall back to
    // zero, so the wave vanishes and nothing is divided by zero.
    Vec3 dir = length > 0.00001f ? delta / length : Vec3{};
    Vec3 side = dir.Cross(Vec3::Up());
    float sideLength = side.Length();
    side = sideLength > 0.00001f ? side / sideLength : Vec3{};
    // The lift of the control point counts half at the middle: with yOffset 1, the curve at t =
    // 0.5 lies 0.5 above the midpoint of the ends.
    Vec3 control{(a.x + b.x) / 2, (a.y + b.y) / 2 + yOffset, (a.z + b.z) / 2};
    if (line->positionCount() != segmentCount) line->SetPositionCount(segmentCount);
    if (segmentCount == 1) {
        line->SetPosition(0, a); // one point has no curve: it sits at the rope start
        return;
    }
    float tau = float(engine().Time().time);
    for (int i = 0; i < segmentCount; ++i) {
        float t = float(i) / float(segmentCount - 1);
        float u = 1 - t;
        Vec3 curve = a * (u * u) + control * (2 * t * u) + b * (t * t);
        // sin(Pi * t) is 0 at both ends, which keeps them on their points, and 1 in the middle,
        // where the sway can reach the full waveAmplitude.
        float wave = std::sin(host::Pi * t) * waveAmplitude *
                     std::sin(tau * waveSpeed + t * waveFrequency * 2 * host::Pi);
        line->SetPosition(i, curve + side * wave);
    }
}

} // namespace tangle
