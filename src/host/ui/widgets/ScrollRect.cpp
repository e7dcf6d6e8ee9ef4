/*
 * Scrolls by changing the content's anchoredPosition, with limits measured in the view's local
 * space. Drag and wheel handlers work out a wanted position and let CalculateOffset correct it.
 * UpdateAfterLayout does the rest each frame: it springs back or coasts while no drag is active,
 * measures velocity during a drag, and reports changes. velocity_ links the two phases, as the
 * speed measured while dragging is spent after release.
 */
#include "host/ui/widgets/ScrollRect.h"

#include <cmath>

#include "host/engine/Engine.h"
#include "host/objects/GameObject.h"
#include "host/ui/UiSystem.h"
#include "host/ui/tree/RectTransform.h"

namespace host::ui {

namespace {

// Turns the distance pulled past an edge into the distance shown, which grows ever more slowly and
// stays below viewSize. With a view of 400, a pull of 100 shows about 48.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.f : 1.f);
}

// A critically damped spring towards target (the usual game-engine smoothing).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    // A polynomial approximation of exp(-x), which keeps the spring stable for large time steps.
    float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // True when the step would pass the target; stopping there prevents an overshoot.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}

} // namespace

RectTransform* ScrollRect::view() const {
    return viewport ? viewport.get() : RectTransform::Of(gameObject());
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    Rect r = view()->rect();
    return {r.min(), r.max()};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    if (!content) return {};
    auto corners = content->WorldCorners();
    const Transform* v = view()->transform();
    // Starts inside out so that the first corner replaces both limits. Going through world space
    // accounts for any scale or rotation between content and view.
    Bounds b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    for (Vec3 c : corners) {
        Vec3 p = v->InverseTransformPoint(c);
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    // Content smaller than the view counts as view-sized, placed by its pivot.
    Bounds view = ViewBounds();
    Vec2 pivot = content->pivot();
    for (int a = 0; a < 2; ++a) {
        // For a view 400 high and content 100 high with pivot y = 1, the excess is 300: min drops
        // by 300 and max stays, which aligns the content to the top and leaves no scroll range.
        float excess = Axis(view.size(), a) - Axis(b.size(), a);
        if (excess > 0) {
            SetAxis(b.min, a, Axis(b.min, a) - excess * Axis(pivot, a));
            SetAxis(b.max, a, Axis(b.max, a) + excess * (1 - Axis(pivot, a)));
        }
    }
    return b;
}

Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset{};
    if (movementType == MovementType::Unrestricted || !content) return offset;
    Bounds v = ViewBounds(), c = ContentBounds();
    for (int a = 0; a < 2; ++a) {
        if (!(a == 0 ? horizontal : vertical)) continue;
        float lo = Axis(c.min, a) + Axis(delta, a), hi = Axis(c.max, a) + Axis(delta, a);
        // ContentBounds is at least as large as the view, so at most one edge needs correcting.
        // With the view at 0..400 and content at -600..400, a delta of -50 puts hi at 350 and the
        // offset is +50. The tolerance ignores rounding errors.
        if (lo > Axis(v.min, a) + 1e-3f)
            SetAxis(offset, a, Axis(v.min, a) - lo);
        else if (hi < Axis(v.max, a) - 1e-3f)
            SetAxis(offset, a, Axis(v.max, a) - hi);
    }
    return offset;
}

Vec2 ScrollRect::contentPosition() const {
    return content ? content->anchoredPosition() : Vec2{};
}

void ScrollRect::SetContentPosition(Vec2 p) {
    if (!content) return;
    Vec2 now = content->anchoredPosition();
    // A locked axis keeps its current value, whatever the caller computed.
    if (!horizontal) p.x = now.x;
    if (!vertical) p.y = now.y;
    if (p != now) content->SetAnchoredPosition(p);
}

Vec2 ScrollRect::normalizedPosition() const {
    Bounds v = ViewBounds(), c = ContentBounds();
    Vec2 out;
    for (int a = 0; a < 2; ++a) {
        float hidden = Axis(c.size(), a) - Axis(v.size(), a);
        // With nothing hidden there is no range to divide by, so the result is 0 or 1. Otherwise,
        // with 600 hidden, a view min of 0 and a content min of -150 give 0.25.
        float n = hidden <= 0 ? (Axis(v.min, a) > Axis(c.min, a) ? 1.f : 0.f)
                              : (Axis(v.min, a) - Axis(c.min, a)) / hidden;
        SetAxis(out, a, n);
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
    SetNormalizedPosition(p.x, 0);
    SetNormalizedPosition(p.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
    if (!content) return;
    Bounds v = ViewBounds(), c = ContentBounds();
    float hidden = Axis(c.size(), axis) - Axis(v.size(), axis);
    // The inverse of normalizedPosition: 0.25 of 600 hidden units puts the content's min 150 below
    // the view's. The horizontal and vertical flags are not consulted, so a locked axis can be set
    // too.
    float targetMin = Axis(v.min, axis) - value * hidden;
    Vec2 p = content->anchoredPosition();
    float moved = Axis(p, axis) + targetMin - Axis(c.min, axis);
    if (std::fabs(moved - Axis(p, axis)) <= 0.01f) return;
    SetAxis(p, axis, moved);
    content->SetAnchoredPosition(p);
    // Otherwise leftover coasting would carry the content away from the position just set.
    velocity_ = {};
}

void ScrollRect::OnEnable() {
    UiSystem::Of(engine()).Add(this);
}

void ScrollRect::OnDisable() {
    UiSystem::Of(engine()).Remove(this);
    dragging_ = false;
    velocity_ = {};
}

void ScrollRect::OnPointerDown(PointerEventData&) {
    // A press stops content that is still coasting.
    velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (!content) return;
    // From where the press began, so the content stays under the finger past the threshold.
    Vec2 local;
    if (!view()->ScreenPointToLocal(e.pressPosition, local)) return;
    pointerStart_ = local;
    contentStart_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || !content) return;
    Vec2 local;
    // Measured in the view, which stays still, and not in the content, which moves with the drag.
    // Adding the whole travel to contentStart_ keeps errors from building up between events.
    if (!view()->ScreenPointToLocal(e.position, local)) return;
    Vec2 position = contentStart_ + (local - pointerStart_);
    Vec2 offset = CalculateOffset(position - content->anchoredPosition());
    position = position + offset;
    // The offset has put the content exactly at the edge; this lets part of the pull back in. In a
    // view of 400, 100 past the edge gives an offset of -100 and ends about 48 past it.
    if (movementType == MovementType::Elastic) {
        Bounds v = ViewBounds();
        for (int a = 0; a < 2; ++a)
            if (Axis(offset, a) != 0)
                SetAxis(position, a,
                        Axis(position, a) - RubberDelta(Axis(offset, a), Axis(v.size(), a)));
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!content) return;
    // Turning the wheel away from the player moves the view up the content.
    Vec2 delta{0, -e.scrollDelta};
    // A view that scrolls only sideways uses the wheel for that axis.
    if (horizontal && !vertical) delta = {delta.y, 0};
    Vec2 position = content->anchoredPosition() + delta * scrollSensitivity;
    // Elastic is held to the edges here as well; only drags may pull past them.
    if (movementType != MovementType::Unrestricted)
        position = position + CalculateOffset(position - content->anchoredPosition());
    SetContentPosition(position);
}

void ScrollRect::UpdateAfterLayout() {
    if (!content) return;
    float dt = engine().Time().unscaledDeltaTime;
    Vec2 offset = CalculateOffset({});
    if (!dragging_ && (offset != Vec2{} || velocity_ != Vec2{})) {
        Vec2 position = content->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            float speed = Axis(velocity_, a);
            if (movementType == MovementType::Elastic && Axis(offset, a) != 0) {
                float p = Axis(position, a);
                // The spring starts from the axis's current speed, so coasting into an edge turns
                // smoothly into the return.
                SetAxis(position, a, SmoothDamp(p, p + Axis(offset, a), speed, elasticity, dt));
                if (std::fabs(speed) < 1) speed = 0;
            } else if (inertia) {
                // decelerationRate is the share of speed left after one second: at 0.135, 1000
                // units per second fall to 135, whatever the frame rate.
                speed *= std::pow(decelerationRate, dt);
                // Decay alone never reaches zero, so slow movement is cut off to let the content
                // come to rest.
                if (std::fabs(speed) < 1) speed = 0;
                SetAxis(position, a, Axis(position, a) + speed * dt);
            } else {
                speed = 0;
            }
            SetAxis(velocity_, a, speed);
        }
        if (movementType == MovementType::Clamped)
            position = position + CalculateOffset(position - content->anchoredPosition());
        SetContentPosition(position);
    }
    Vec2 now = content->anchoredPosition();
    if (dragging_ && inertia && dt > 0) {
        Vec2 fresh = (now - previousPosition_) * (1 / dt);
        // Blends in a tenth of the new speed per 10 ms, so one uneven frame does not decide the
        // speed at release; a frame of 0.1 s or longer replaces it outright.
        float t = std::min(1.f, dt * 10);
        velocity_ = velocity_ + (fresh - velocity_) * t;
    }
    // Updated outside drags too, so a drag's first measurement covers one frame only.
    previousPosition_ = now;
    // Comparing positions catches moves from every source, including code. The first pass just
    // records where the content is, without notifying.
    if (!reported_ || now != reportedPosition_) {
        bool first = !reported_;
        reported_ = true;
        reportedPosition_ = now;
        if (!first) onValueChanged.Invoke(normalizedPosition());
    }
}

} // namespace host::ui
